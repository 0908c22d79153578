#pragma once

#include <memory>
#include <utility>

namespace engine {

namespace detail {
// What a connection and its signal share: whether the callback was disconnected.
struct SignalLink {
  bool disconnected = false;
};
}  // namespace detail

// The handle of one callback added to a Signal. Copies name the same callback. Dropping a
// Connection changes nothing (the callback stays for the signal's life); Disconnect() ends it,
// and a ScopedConnection ends it when it goes. Safe to use after the signal is gone.
class Connection {
 public:
  Connection() = default;

  // The callback is not called again, from the next call on (a running Invoke skips it too).
  // Nothing happens when it is disconnected already or its signal is gone.
  void Disconnect() {
    if (auto link = link_.lock()) link->disconnected = true;
    link_.reset();
  }
  bool connected() const {
    auto link = link_.lock();
    return link && !link->disconnected;
  }

 private:
  template <typename... Args>
  friend class Signal;
  explicit Connection(std::weak_ptr<detail::SignalLink> link) : link_(std::move(link)) {}

  std::weak_ptr<detail::SignalLink> link_;
};

// A connection that disconnects when it goes, or when another one is assigned to it: an object
// that keeps the connections of its own callbacks cannot be called after it is gone. Move-only.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection connection) : connection_(std::move(connection)) {}  // NOLINT: implicit
  ScopedConnection(ScopedConnection&& other) noexcept : connection_(std::exchange(other.connection_, {})) {}
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      connection_.Disconnect();
      connection_ = std::exchange(other.connection_, {});
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { connection_.Disconnect(); }

  void Disconnect() { connection_.Disconnect(); }
  bool connected() const { return connection_.connected(); }
  // Hands the callback back to the signal's lifetime: it is no longer ended by this object.
  Connection Release() { return std::exchange(connection_, {}); }

 private:
  Connection connection_;
};

}  // namespace engine
