#pragma once
// Starting a pellumo-server program as a child process, for the tests and benches that need a real
// server process (to kill it, to run several on one database, to read its memory). The server's
// first output line names the address it listens on ("listening on http://HOST:PORT"), which is
// how a server started on port 0 tells its port.

#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pellumo::test {

struct SpawnedServer {
  pid_t pid = -1;          // -1 when the process could not be made
  unsigned short port = 0;  // 0 when its first line was not the listening line
};

// Runs argv[0] with `argv` and the variables of `env` added to this process's environment, and
// waits for its first output line.
inline SpawnedServer SpawnServer(const std::vector<std::string>& argv,
                                 const std::vector<std::pair<std::string, std::string>>& env = {}) {
  SpawnedServer server;
  int out[2];
  if (argv.empty() || ::pipe(out) != 0) return server;
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  server.pid = ::fork();
  if (server.pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (server.pid < 0) {
    ::close(out[0]);
    return server;
  }
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  const auto colon = line.rfind(':');
  if (line.rfind("listening on http://", 0) == 0 && colon != std::string::npos)
    server.port = static_cast<unsigned short>(std::atoi(line.c_str() + colon + 1));
  return server;
}

}  // namespace pellumo::test
