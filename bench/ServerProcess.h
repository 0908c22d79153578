#pragma once
// What the side-by-side benches share about the server processes they measure: starting one
// whose first output line is {"port": N}, killing it if the bench exits early, its resident
// memory, and a min / median / max line over the runs.

#include <nlohmann/json.hpp>

#include "bench/Spread.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace bench {

// The resident memory of a process, in KB (0 when it cannot be read).
inline long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// A child process whose first output line is {"port": N}.
struct Child {
  pid_t pid = -1;
  int port = 0;
};

// The server process running now, killed if the bench exits early.
inline pid_t g_server = -1;
inline void KillServer() {
  if (g_server > 0) kill(g_server, SIGKILL);
}

// Starts argv (NODE_PATH set for a Node server) and waits for its port line.
inline Child Spawn(std::vector<std::string> argv, const std::string& nodePath) {
  int out[2];
  if (pipe(out) != 0) std::exit(2);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    if (!nodePath.empty()) setenv("NODE_PATH", nodePath.c_str(), 1);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  g_server = pid;
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  close(out[0]);
  const auto j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.contains("port")) {
    std::cerr << "server did not start: " << line << "\n";
    std::exit(2);
  }
  return {pid, j["port"].get<int>()};
}

}  // namespace bench
