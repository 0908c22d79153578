#pragma once
// Child processes for the tests: a Node.js script of tests/interop (the reference peers), a
// program of the build (a second game client), or a function run in a forked copy of the test
// (our server, so that it can be killed, frozen and restarted like a real process). Output lines are read as JSON.

#include "engine/net/Json.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace interop {

using engine::net::Json;
using namespace std::chrono_literals;

class PeerProcess {
 public:
  // Runs `node tests/interop/<script> args...` with piped standard input and output.
  static PeerProcess Node(const std::string& script, const std::vector<std::string>& args);
  // Runs the program at `path` with `args`, standard input and output piped, standard error
  // inherited.
  static PeerProcess Program(const std::string& path, const std::vector<std::string>& args);
  // Runs `body` in a forked child; what it writes to `out` (a file descriptor) is read as lines.
  // Only while this process runs no other thread: the child would inherit their locks.
  static PeerProcess Fork(const std::function<void(int out)>& body);

  PeerProcess(PeerProcess&& other) noexcept;
  PeerProcess& operator=(PeerProcess&& other) noexcept;
  ~PeerProcess();  // kills the child

  // The next output line that parses as JSON, or nothing after `timeout` or at end of output.
  std::optional<Json> Next(std::chrono::milliseconds timeout);
  // Skips lines until one satisfies `match`; returns it, or nothing on timeout.
  std::optional<Json> WaitFor(const std::function<bool(const Json&)>& match, std::chrono::milliseconds timeout);
  // The first line that has `key`.
  std::optional<Json> WaitForKey(const std::string& key, std::chrono::milliseconds timeout);
  // Every line read so far, including those that WaitFor skipped.
  const std::vector<Json>& History() const { return history_; }
  void Send(const Json& line);
  void Signal(int sig);
  void Kill();
  pid_t Pid() const { return pid_; }

 private:
  PeerProcess(pid_t pid, int in, int out) : pid_(pid), in_(in), out_(out) {}
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
  std::vector<Json> history_;
};

// The port a peer prints as {"port": N}; fails the test when none comes.
int PortOf(PeerProcess& peer);

// Paths of this folder.
std::string InteropDir();

}  // namespace interop
