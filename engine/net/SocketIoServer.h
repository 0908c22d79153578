#pragma once
// A Socket.IO server (Engine.IO v4 over WebSocket, Socket.IO v5) on a small thread pool: each
// connection runs on a strand of the pool, with no thread of its own.
//
// Two ways in:
//  - Listen(): a standalone listener that serves the Socket.IO path (and the plain Engine.IO
//    path, when set) and answers anything else with 404;
//  - HandOffUpgrade() (SocketIoUpgrade.h): an existing HTTP server passes over an accepted
//    connection (plain, or TLS it terminated itself) whose request it has already read, so both
//    share one port. Such a connection serves that request only (or becomes its WebSocket).
// Transports: WebSocket, and HTTP long-polling with the upgrade to WebSocket (long-polling on a
// TLS connection is offered no upgrade).

#include "engine/net/Namespace.h"
#include "engine/net/ServerSocket.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine::net {

struct SocketIoServerOptions {
  std::string path = "/socket.io/";
  // Plain Engine.IO sessions (no Socket.IO on top), e.g. "/engine.io/"; empty serves none.
  std::string enginePath;
  // Heartbeat: the server pings every pingInterval and drops a client whose pong takes longer
  // than pingTimeout. Both are sent to the client in the open packet.
  std::chrono::milliseconds pingInterval{25000};
  std::chrono::milliseconds pingTimeout{20000};
  // A session without a Socket.IO CONNECT within this time is closed.
  std::chrono::milliseconds connectTimeout{45000};
  // Largest WebSocket message accepted, in bytes; a larger one closes the connection.
  std::size_t maxPayload = 1000000;
  // Bytes a session may hold for sending: frames not yet written to its connection, or not yet
  // collected by a poll. A peer that stops reading runs into it, and its session is closed
  // ("send queue full").
  std::size_t maxSendQueueBytes = 1000000;
  // Events (and binary events) a session may send per second over time, with bursts of as many at
  // once; one more closes the session ("event rate exceeded"). 0 means no limit.
  double maxEventsPerSecond = 0;
  RecoveryOptions recovery;
  // PEM files; when the certificate is set, Listen() serves TLS only (https and wss).
  // HandOffUpgrade() takes plain TCP connections and TLS streams whatever these say.
  std::string tlsCertificateFile;
  std::string tlsPrivateKeyFile;
  int threads = 1;  // callbacks of different sockets run concurrently when above 1
};

class SocketIoServer {
 public:
  // For plain Engine.IO sessions: called on the session's strand for each message; `reply` sends
  // a message back on the same session (safe from any thread).
  using EngineReply = std::function<void(std::string data, bool binary)>;
  using EngineMessageHandler =
      std::function<void(const std::string& data, bool binary, const EngineReply& reply)>;

  explicit SocketIoServer(SocketIoServerOptions options = {});
  ~SocketIoServer();  // Stop()
  SocketIoServer(const SocketIoServer&) = delete;
  SocketIoServer& operator=(const SocketIoServer&) = delete;

  // The namespace `name`, created on first use. Set namespaces up before serving; a CONNECT to a
  // namespace that does not exist is refused with "Invalid namespace".
  Namespace& Of(const std::string& name);
  void OnEngineMessage(EngineMessageHandler handler);

  // Starts the thread pool (Listen and HandOffUpgrade start it too).
  void Start();
  // Listens on address:port (port 0 picks one); returns the bound port, or nothing and the reason.
  std::optional<std::uint16_t> Listen(const std::string& address, std::uint16_t port,
                                      std::string* error = nullptr);
  // Whether an HTTP request target (path and query) belongs to this server.
  bool Handles(std::string_view target) const;
  // Stops listening, closes every session ("server shutting down") and joins the threads.
  void Stop();

  std::size_t SessionCount() const;
  const SocketIoServerOptions& Options() const;

  class Impl;
  Impl& GetImpl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::net
