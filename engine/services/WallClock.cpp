/*
 * Reads system time or a pinned moment, adds a shift, and takes the zone offset from localtime_r
 * or an override.
 */
#include "engine/services/WallClock.h"

#include <ctime>

namespace engine {

WallClock& WallClock::Default() {
  static WallClock clock;
  return clock;
}

WallClock::TimePoint WallClock::Now() const {
  // The shift applies to a pinned moment too: pinned at 12:00 and advanced an hour, it reads
  // 13:00.
  return pinned_.value_or(std::chrono::system_clock::now()) + offset_;
}

std::chrono::seconds WallClock::UtcOffset(TimePoint at) const {
  if (utcOffset_) return *utcOffset_;
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return std::chrono::seconds(0);
  return std::chrono::seconds(local.tm_gmtoff);
}

void WallClock::Reset() {
  pinned_.reset();
  offset_ = {};
  utcOffset_.reset();
}

}  // namespace engine
