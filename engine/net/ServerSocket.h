#pragma once
// One client's connection to one namespace of a SocketIoServer.
//
// Threads: every callback of a socket (event handlers, acknowledgement senders, the disconnect
// handler) runs on its session's strand, one at a time; callbacks of different sockets may run at
// the same time on the server's other threads. Emit, Join, Leave and Disconnect are safe from any
// thread. Register handlers (On, OnDisconnect) from the namespace's connection handler or from
// another callback of the same socket.

#include "engine/net/Json.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine::net {

class Namespace;
struct SocketPacket;
namespace detail {
class SessionLink;
struct SessionRecord;
}  // namespace detail

class ServerSocket : public std::enable_shared_from_this<ServerSocket> {
 public:
  // Answers an acknowledged event; calls after the first do nothing. Safe from any thread.
  using Ack = std::function<void(Json args)>;
  // `args` is the event's argument array (without the name); `ack` is empty when the client asked
  // for no acknowledgement.
  using EventHandler = std::function<void(const Json& args, const Ack& ack)>;
  using DisconnectHandler = std::function<void(const std::string& reason)>;

  // Built by Namespace when a CONNECT is accepted.
  ServerSocket(Namespace& nsp, std::shared_ptr<detail::SessionRecord> record,
               std::weak_ptr<detail::SessionLink> link, Json auth, bool recovered);

  const std::string& Id() const;
  const std::string& NamespaceName() const;
  const Json& Auth() const { return auth_; }  // the CONNECT payload (null when none)
  bool Recovered() const { return recovered_; }  // state recovery restored an earlier session
  bool Connected() const { return connected_.load(); }

  void On(std::string event, EventHandler handler);
  void OnDisconnect(DisconnectHandler handler);

  // Sends ["event", args...]; `args` is an array (binary values become attachments). With state
  // recovery on, the event is also kept for a reconnecting client.
  void Emit(std::string_view event, Json args = Json::array());
  void Join(const std::string& room);
  void Leave(const std::string& room);
  // Sends the disconnect packet and forgets the socket (no recovery). With `closeTransport` the
  // whole connection is closed too, as the reference server's disconnect(true) does.
  void Disconnect(bool closeTransport = true);

  // Session side (on the strand).
  void HandlePacket(SocketPacket packet);
  void Gone(const std::string& reason, bool recoverable);

 private:
  Namespace& nsp_;
  std::shared_ptr<detail::SessionRecord> record_;
  std::weak_ptr<detail::SessionLink> link_;
  Json auth_;
  bool recovered_;
  std::atomic<bool> connected_{true};
  std::map<std::string, EventHandler, std::less<>> handlers_;
  DisconnectHandler onDisconnect_;
};

}  // namespace engine::net
