/*
 * Records the client's events and emits events on demand over a Socket.IO server. The constructor
 * hooks four event names on every new connection, then listens and builds the URL from the port it
 * got. Handlers fill seen_ and sockets_ under mutex_, which the getters also take before copying.
 * Send and Disconnect act on the newest socket and do nothing before the first connection.
 */
#include "ScriptedBattleServer.h"

#include <stdexcept>

#include "engine/net/SocketIoServer.h"

namespace battletest {

ScriptedBattleServer::ScriptedBattleServer(bool recovery) {
  engine::net::SocketIoServerOptions o;
  o.pingInterval = std::chrono::milliseconds(4000);
  o.pingTimeout = std::chrono::milliseconds(20000);
  o.recovery.enabled = recovery;
  io_ = std::make_unique<engine::net::SocketIoServer>(o);
  io_->Of("/").OnConnection([this](const std::shared_ptr<engine::net::ServerSocket>& s) {
    engine::net::ServerSocket* self = s.get();
    for (const char* name : {"matching", "readyToGo", "answerQuestion", "abandonBattle"}) {
      self->On(name, [this, event = std::string(name)](const Json& args, const engine::net::ServerSocket::Ack&) {
        // An event without arguments is still recorded, with an empty Json as its payload.
        const Json first = args.is_array() && !args.empty() ? args[0] : Json();
        std::lock_guard lock(mutex_);
        seen_.push_back({event, first.dump(), first});
      });
    }
    std::lock_guard lock(mutex_);
    sockets_.push_back(s);
  });
  // Port 0 lets the system choose a free port.
  auto port = io_->Listen("127.0.0.1", 0);
  if (!port) throw std::runtime_error("the scripted battle server cannot listen");
  port_ = *port;
  url_ = "http://127.0.0.1:" + std::to_string(port_);
}

ScriptedBattleServer::~ScriptedBattleServer() { io_->Stop(); }

std::vector<ScriptedBattleServer::Received> ScriptedBattleServer::Seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

std::vector<ScriptedBattleServer::Received> ScriptedBattleServer::Seen(const std::string& event) const {
  std::vector<Received> out;
  for (auto& r : Seen())
    if (r.event == event) out.push_back(r);
  return out;
}

int ScriptedBattleServer::Connections() const {
  std::lock_guard lock(mutex_);
  // Sockets are never removed, so this counts closed connections too.
  return static_cast<int>(sockets_.size());
}

void ScriptedBattleServer::Send(const std::string& event, const Json& payload) {
  std::shared_ptr<engine::net::ServerSocket> s;
  {
    // The lock covers only the pointer copy; emitting happens outside it, so handlers can take
    // mutex_ meanwhile.
    std::lock_guard lock(mutex_);
    if (!sockets_.empty()) s = sockets_.back();
  }
  if (s) s->Emit(event, Json::array({payload}));
}

void ScriptedBattleServer::Disconnect() {
  std::shared_ptr<engine::net::ServerSocket> s;
  {
    std::lock_guard lock(mutex_);
    if (!sockets_.empty()) s = sockets_.back();
  }
  if (s) s->Disconnect(true);
}

}  // namespace battletest
