#pragma once
// Our client against our server, in one process on 127.0.0.1, for behaviours that need no
// reference peer. Events the server receives are recorded under a mutex.

#include "engine/net/SocketIoClient.h"
#include "engine/net/SocketIoServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine::net {

using namespace std::chrono_literals;

// What the server saw, for the test thread to wait on.
class ServerJournal {
 public:
  void Add(std::string line) {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
    }
    cv_.notify_all();
  }
  // Waits until a line equal to `line` has been added.
  bool WaitFor(const std::string& line, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); });
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
};

// A server whose "/" sockets record events as "<event> <first argument>" and whose disconnects
// are recorded as "disconnect <reason>"; "join" puts the socket in a room.
inline std::unique_ptr<SocketIoServer> JournalServer(ServerJournal& journal, SocketIoServerOptions options = {}) {
  auto server = std::make_unique<SocketIoServer>(options);
  server->Of("/").OnConnection([&journal](const std::shared_ptr<ServerSocket>& s) {
    ServerSocket* raw = s.get();
    for (const char* name : {"a", "b", "big"}) {
      s->On(name, [&journal, name](const Json& args, const ServerSocket::Ack&) {
        journal.Add(std::string(name) + " " + (args.empty() ? "" : args[0].dump()).substr(0, 40));
      });
    }
    s->On("join", [&journal, raw](const Json& args, const ServerSocket::Ack&) {
      raw->Join(args.at(0).at("room").get<std::string>());
      journal.Add("joined " + args.at(0).at("room").get<std::string>());
    });
    s->OnDisconnect([&journal](const std::string& reason) { journal.Add("disconnect " + reason); });
    journal.Add("connection");
  });
  return server;
}

// A client with every delivered event recorded.
class RecordingClient {
 public:
  RecordingClient(SocketIoClientOptions options, const std::vector<std::string>& events) : client(std::move(options)) {
    std::vector<std::string> all = {"open", "error", "close"};
    all.insert(all.end(), events.begin(), events.end());
    for (const auto& name : all) {
      client.On(name, [this, name](const Json& p) { seen.emplace_back(name, p); });
    }
  }
  // Polls until the `n`-th event named `name` (counting from 1) has been delivered.
  std::optional<Json> WaitFor(const std::string& name, std::chrono::milliseconds timeout, int n = 1) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int count = 0;
      for (const auto& [e, p] : seen) {
        if (e == name && ++count == n) return p;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      client.PollFor(20ms);
    }
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& [e, p] : seen) n += e == name;
    return n;
  }
  void PollDuring(std::chrono::milliseconds d) {
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) client.PollFor(10ms);
  }

  SocketIoClient client;
  std::vector<std::pair<std::string, Json>> seen;
};

inline SocketIoClientOptions ClientTo(std::uint16_t port, std::string nsp = "/") {
  SocketIoClientOptions o;
  o.url = "http://127.0.0.1:" + std::to_string(port);
  o.nsp = std::move(nsp);
  o.reconnectionDelay = 100ms;
  return o;
}

}  // namespace engine::net
