#pragma once
// What a server-side Socket.IO socket needs from the Engine.IO session that carries it. The
// session (in SocketIoServer.cpp) implements it; sockets and namespaces use it without seeing
// Beast.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::net::detail {

// One WebSocket frame to send: text (an Engine.IO packet) or binary (an attachment). A session
// also queues frames of its own: the handshake's answer (bytes written as they are) and control
// frames.
struct OutFrame {
  enum class Kind : unsigned char { kMessage, kRaw, kPong, kClose };
  std::shared_ptr<const std::string> data;
  bool binary = false;
  Kind kind = Kind::kMessage;
};
using OutFrames = std::vector<OutFrame>;

class SessionLink {
 public:
  virtual ~SessionLink() = default;
  // Queues frames in order. Safe from any thread; dropped once the session has closed.
  virtual void Send(OutFrames frames) = 0;
  // Runs `fn` on the session's strand (where all of its socket callbacks run).
  virtual void Post(std::function<void()> fn) = 0;
  // On the strand: the socket of `nsp` has left this session (server-side disconnect).
  virtual void SocketLeft(const std::string& nsp) = 0;
  // Closes the whole session after the queued frames are sent. Safe from any thread.
  virtual void CloseTransport(const std::string& reason) = 0;
};

// Random URL-safe identifiers for Engine.IO sids, Socket.IO sids and recovery pids.
std::string RandomId();

}  // namespace engine::net::detail
