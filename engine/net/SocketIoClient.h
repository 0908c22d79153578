#pragma once
// A Socket.IO client (Engine.IO v4, Socket.IO v5, WebSocket transport) for the game's main thread.
//
// The network runs on a thread of its own; every callback is queued and delivered by Poll(), which
// the frame loop calls once per frame on the main thread (register it as a per-frame service).
// All methods must be called on that same main thread.
//
// Connection events, delivered under these names besides the server's own events:
//   "open"  {"sid": Socket.IO session id, "recovered": bool} on every successful CONNECT, the
//           first one and each one after an automatic reconnection. A reconnection is a new
//           session unless the server recovered the old one ("recovered" true, missed events
//           follow).
//   "error" {"message": text} when a connection attempt fails (including a refused CONNECT) or an
//           open connection is lost (transport closed, or no ping within pingInterval +
//           pingTimeout).
//   "close" {"reason": text} when the client stops for good: our own Close(), the server's
//           disconnect packet, or a refused CONNECT. Nothing follows a "close".
// After a lost connection or a failed attempt the client retries every `reconnectionDelay`, never
// after the server's disconnect, a refused CONNECT or Close().

#include "engine/net/Json.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net {

struct SocketIoClientOptions {
  std::string url;          // http, https, ws or wss; see SocketUrl.h for the path rule
  std::string nsp = "/";    // namespace to connect to
  Json auth;                // CONNECT payload: null or an object
  bool reconnection = true;
  std::chrono::milliseconds reconnectionDelay{5000};  // fixed, no randomisation
  // Limit for one attempt, from the TCP connect to the CONNECT answer.
  std::chrono::milliseconds connectTimeout{20000};
  // A PEM file of extra trusted certificates (for a private battle server or tests). The system's
  // trust store is always used as well; the host name is always verified.
  std::string caFile;
};

class SocketIoClient {
 public:
  using Handler = std::function<void(const Json& payload)>;

  explicit SocketIoClient(SocketIoClientOptions options);
  // Closes (see Close). Must not run from inside one of this client's callbacks' Poll() loop on
  // another thread; destroying it from inside its own callback is allowed.
  ~SocketIoClient();
  SocketIoClient(const SocketIoClient&) = delete;
  SocketIoClient& operator=(const SocketIoClient&) = delete;

  // Subscribes to an event; several handlers per name run in subscription order. A handler
  // receives the event's first argument (null when there is none); further arguments are ignored.
  void On(std::string event, Handler handler);

  // Starts the network thread and the first connection attempt. Once per client.
  void Connect();

  // Emits `event` with one JSON argument. Dropped when the namespace is not connected (before
  // "open", between a loss and the next "open", after close): the game never relies on buffering.
  void Emit(std::string_view event, Json payload);

  // Stops for good: cancels a pending reconnection or attempt, says goodbye to the server when
  // connected, and joins the network thread within about a second. Queued callbacks are dropped
  // and a "close" is queued for the next Poll(). Later calls do nothing.
  void Close();

  // Delivers every queued callback, in order; returns how many were delivered.
  std::size_t Poll();
  // Waits up to `timeout` for something to deliver, then delivers it all (for tests and tools).
  std::size_t PollFor(std::chrono::milliseconds timeout);

  // Main-thread view, updated as "open", "error" and "close" are delivered.
  const std::string& SessionId() const { return sessionId_; }
  bool Connected() const { return connected_; }

 private:
  class Impl;
  void Deliver(const std::string& event, const Json& payload);

  std::shared_ptr<Impl> impl_;
  std::map<std::string, std::vector<Handler>, std::less<>> handlers_;
  std::shared_ptr<bool> alive_;
  std::string nsp_;
  std::string sessionId_;
  bool connected_ = false;
  bool started_ = false;
  bool closed_ = false;
};

}  // namespace engine::net
