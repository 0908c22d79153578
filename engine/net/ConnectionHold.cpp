#include "engine/net/ConnectionHold.h"

#include <chrono>

namespace engine::net {
namespace {

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ConnectionHold::ConnectionHold() : lastHeard_(SteadyMs()) {}

void ConnectionHold::Close() {
  std::function<void()> closer;
  {
    std::lock_guard lock(mutex_);
    closer = closer_;
  }
  // Outside the lock: the closer may hand the connection on, which sets a new closer.
  if (closer) closer();
}

void ConnectionHold::SetCloser(std::function<void()> closer) {
  std::lock_guard lock(mutex_);
  closer_ = std::move(closer);
}

void ConnectionHold::Heard() { lastHeard_.store(SteadyMs(), std::memory_order_relaxed); }

}  // namespace engine::net
