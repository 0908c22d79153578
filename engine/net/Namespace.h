#pragma once
// A Socket.IO namespace of a SocketIoServer ("/" or e.g. "/admin"): admits connections, keeps the
// rooms, broadcasts, and keeps what state recovery needs for sockets whose transport dropped.

#include "engine/net/Json.h"
#include "engine/net/ServerSocket.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace engine::net {

namespace detail {
class SessionLink;
struct OutFrame;
// What a socket leaves behind for recovery: its ids, rooms, and the last events sent to it.
struct SessionRecord;
}  // namespace detail

struct RecoveryOptions {
  bool enabled = false;
  // How long a dropped socket's record waits for its client, in milliseconds (reference 2 min).
  std::chrono::milliseconds maxDisconnectionDuration{120000};
  // Events kept per socket; a client that missed more than this starts a new session.
  std::size_t bufferedEvents = 1000;
};

class Namespace {
 public:
  using ConnectionHandler = std::function<void(const std::shared_ptr<ServerSocket>&)>;
  // Returns an error message to refuse a CONNECT (the client gets CONNECT_ERROR with it).
  using Middleware = std::function<std::optional<std::string>(const Json& auth)>;

  Namespace(std::string name, RecoveryOptions recovery);
  ~Namespace();
  Namespace(const Namespace&) = delete;
  Namespace& operator=(const Namespace&) = delete;

  const std::string& Name() const { return name_; }
  // Set these before the server starts listening.
  void OnConnection(ConnectionHandler handler) { onConnection_ = std::move(handler); }
  void Use(Middleware middleware) { middleware_.push_back(std::move(middleware)); }

  // Safe from any thread.
  void Emit(std::string_view event, Json args = Json::array());
  void EmitToRoom(const std::string& room, std::string_view event, Json args = Json::array());
  std::size_t ConnectedCount() const;
  std::size_t RoomSize(const std::string& room) const;

  // Session side, on the session's strand: handles a CONNECT. Sends the answer (or the refusal)
  // and any replayed events, then calls the connection handler. Returns the socket, or null.
  std::shared_ptr<ServerSocket> Connect(const std::shared_ptr<detail::SessionLink>& link, const Json& auth);

  // Socket side.
  void Deliver(const std::shared_ptr<detail::SessionRecord>& record, std::string_view event, Json args);
  void Join(const std::shared_ptr<detail::SessionRecord>& record, const std::string& room);
  void Leave(const std::shared_ptr<detail::SessionRecord>& record, const std::string& room);
  void Detach(const std::shared_ptr<detail::SessionRecord>& record, bool recoverable);
  // Drops records of dropped sockets that waited longer than maxDisconnectionDuration.
  void Sweep();

 private:
  void Broadcast(const std::set<std::string>* sids, std::string_view event, Json args);
  void Remove(const std::shared_ptr<detail::SessionRecord>& record);
  // Keeps the frames for recovery and sends them when the socket is live; the record's mutex held.
  void SendLocked(detail::SessionRecord& r, const std::string& offset, std::vector<detail::OutFrame> frames);

  const std::string name_;
  const RecoveryOptions recovery_;
  ConnectionHandler onConnection_;
  std::vector<Middleware> middleware_;

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<detail::SessionRecord>> bySid_;
  std::map<std::string, std::shared_ptr<detail::SessionRecord>> byPid_;
  std::map<std::string, std::set<std::string>> rooms_;
  std::size_t connected_ = 0;
};

}  // namespace engine::net
