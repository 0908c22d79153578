// A battle server whose every move the test makes: it records what the client sends (the JSON
// text as it came) and sends what the test tells it to, on our Socket.IO server with connection
// state recovery.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/Json.h"

namespace engine::net {
class ServerSocket;
class SocketIoServer;
}  // namespace engine::net

namespace battletest {

using Json = engine::net::Json;

class ScriptedBattleServer {
 public:
  struct Received {
    std::string event;
    std::string text;  // the event's first argument as it came: keys in order, kinds as sent
    Json payload;
  };

  // With `recovery` a dropped client comes back with its missed events (and without a new session).
  explicit ScriptedBattleServer(bool recovery = true);
  ~ScriptedBattleServer();

  std::string url() const { return url_; }
  unsigned short port() const { return port_; }

  // What the client has sent so far (any thread may add meanwhile).
  std::vector<Received> Seen() const;
  std::vector<Received> Seen(const std::string& event) const;
  int Count(const std::string& event) const { return static_cast<int>(Seen(event).size()); }
  int Connections() const;

  // Sends an event with one payload to the latest connection.
  void Send(const std::string& event, const Json& payload);
  // Says goodbye to the latest connection and closes it, as a server ending a session does.
  void Disconnect();

 private:
  std::unique_ptr<engine::net::SocketIoServer> io_;
  mutable std::mutex mutex_;
  std::vector<Received> seen_;
  std::vector<std::shared_ptr<engine::net::ServerSocket>> sockets_;
  std::string url_;
  unsigned short port_ = 0;
};

}  // namespace battletest
