#pragma once
// A host's share in a connection it handed over to a SocketIoServer (HandOffUpgrade): the server
// keeps it for as long as the connection is open and lets go of it when the connection closes
// (the host learns that in its destructor). So a host can count handed-over connections against
// its own caps, see when each last heard from its peer, and close one to make room.
//
// No Beast here: the host's connection table can use it without the heavy headers.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace engine::net {

class ConnectionHold {
 public:
  ConnectionHold();
  virtual ~ConnectionHold() = default;
  ConnectionHold(const ConnectionHold&) = delete;
  ConnectionHold& operator=(const ConnectionHold&) = delete;

  // Asks the server to close the connection at once (safe from any thread; does nothing once it
  // has closed). The hold is let go of when the close has happened.
  void Close();
  // Steady-clock milliseconds at the peer's last WebSocket message (the hand-off, at first).
  std::int64_t LastHeard() const { return lastHeard_.load(std::memory_order_relaxed); }

  // The server's side. What Close() does (replaced when the connection changes hands inside the
  // server), and a note that the peer was heard from.
  void SetCloser(std::function<void()> closer);
  void Heard();

 private:
  std::mutex mutex_;
  std::function<void()> closer_;
  std::atomic<std::int64_t> lastHeard_;
};

}  // namespace engine::net
