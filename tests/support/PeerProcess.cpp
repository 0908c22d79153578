/*
 * Runs child processes and exchanges JSON values with them over pipes, one to a line. Spawn starts
 * a separate program, while Fork runs a function in a copy of this process and gives it no input
 * pipe. Next does all the reading: it gathers bytes in pending_ and adds each parsed line to
 * history_, and the waiting functions build on it. An object owns its child and pipe ends; -1
 * stands for one it does not hold.
 */
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace interop {

std::string InteropDir() { return std::string(PELLUMO_SOURCE_DIR) + "/tests/interop"; }

namespace {

// Forks and runs `argv` in `dir` (or here) with piped standard input and output. Everything the
// child needs is prepared before the fork: other threads of this process (our client or server)
// may hold the allocator's lock at that moment, and the child must not wait for it.
pid_t Spawn(std::vector<std::string> all, const std::string& dir, int& in, int& out) {
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // If the child kept the write end of its own input, it would never see that input end.
    close(toChild[1]);
    close(fromChild[0]);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(toChild[0]);
  // A write end left open here would keep Next from seeing the end of the output.
  close(fromChild[1]);
  in = toChild[1];
  out = fromChild[0];
  return pid;
}

}  // namespace

PeerProcess PeerProcess::Node(const std::string& script, const std::vector<std::string>& args) {
  const std::string dir = InteropDir();
  if (access((dir + "/node_modules/socket.io").c_str(), F_OK) != 0) {
    throw std::runtime_error("tests/interop/node_modules is missing: run scripts/bootstrap");
  }
  std::vector<std::string> all = {"node", dir + "/" + script};
  all.insert(all.end(), args.begin(), args.end());
  int in = -1, out = -1;
  const pid_t pid = Spawn(std::move(all), dir, in, out);
  return PeerProcess(pid, in, out);
}

PeerProcess PeerProcess::Program(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string> all = {path};
  all.insert(all.end(), args.begin(), args.end());
  int in = -1, out = -1;
  const pid_t pid = Spawn(std::move(all), "", in, out);
  return PeerProcess(pid, in, out);
}

PeerProcess PeerProcess::Fork(const std::function<void(int out)>& body) {
  int fromChild[2];
  if (pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(fromChild[0]);
    body(fromChild[1]);
    // The child must not return into the test that forked it.
    _exit(0);
  }
  close(fromChild[1]);
  return PeerProcess(pid, -1, fromChild[0]);
}

PeerProcess::PeerProcess(PeerProcess&& o) noexcept
    : pid_(o.pid_), in_(o.in_), out_(o.out_), pending_(std::move(o.pending_)), history_(std::move(o.history_)) {
  o.pid_ = -1;
  o.in_ = o.out_ = -1;
}

PeerProcess& PeerProcess::operator=(PeerProcess&& o) noexcept {
  if (this != &o) {
    // The child held so far is ended first; otherwise its pid and pipes would be lost.
    Kill();
    pid_ = o.pid_;
    in_ = o.in_;
    out_ = o.out_;
    pending_ = std::move(o.pending_);
    history_ = std::move(o.history_);
    o.pid_ = -1;
    o.in_ = o.out_ = -1;
  }
  return *this;
}

PeerProcess::~PeerProcess() { Kill(); }

// May be called again, as the pid and descriptors are -1 afterwards. history_ stays readable.
void PeerProcess::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGCONT);  // a frozen child cannot die of SIGKILL any slower, but be explicit
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
  in_ = out_ = -1;
}

void PeerProcess::Signal(int sig) {
  // The check matters: kill with pid -1 would signal every process it is allowed to.
  if (pid_ > 0) kill(pid_, sig);
}

void PeerProcess::Send(const Json& line) {
  const std::string text = line.dump() + "\n";
  if (in_ < 0 || write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    ADD_FAILURE() << "cannot write to the peer: " << text;
  }
}

std::optional<Json> PeerProcess::Next(std::chrono::milliseconds timeout) {
  // Fixed once, so that output arriving in small pieces cannot stretch the timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Looked at before the time, so a line already read is returned even with a timeout of zero.
    const std::size_t nl = pending_.find('\n');
    if (nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      // With false as the last argument, text that is not JSON gives a discarded value instead of
      // an exception; such lines are dropped and do not reach history_.
      Json j = Json::parse(line, nullptr, false);
      if (!j.is_discarded()) {
        history_.push_back(j);
        return j;
      }
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || out_ < 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    char buf[65536];
    const ssize_t n = read(out_, buf, sizeof buf);
    // End of output or a read error. A last line without a newline stays in pending_ and is not
    // returned.
    if (n <= 0) return std::nullopt;
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

std::optional<Json> PeerProcess::WaitFor(const std::function<bool(const Json&)>& match,
                                         std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Each call gets only what is left: of 100 ms, a line that took 30 leaves 70 for the next.
    auto j = Next(left);
    if (!j) return std::nullopt;
    if (match(*j)) return j;
  }
}

std::optional<Json> PeerProcess::WaitForKey(const std::string& key, std::chrono::milliseconds timeout) {
  return WaitFor([&](const Json& j) { return j.is_object() && j.contains(key); }, timeout);
}

int PortOf(PeerProcess& peer) {
  auto j = peer.WaitForKey("port", 10s);
  if (!j) {
    ADD_FAILURE() << "the peer printed no port";
    // ADD_FAILURE does not stop the test, so the caller goes on with port 0.
    return 0;
  }
  return (*j)["port"].get<int>();
}

}  // namespace interop
