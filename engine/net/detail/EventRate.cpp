/*
 * Refills tokens without a timer: a Take credits the time since the last refill, then tries to
 * spend one.
 */
#include "engine/net/detail/EventRate.h"

#include <algorithm>

namespace engine::net::detail {

EventRate::EventRate(double perSecond, Clock::time_point now)
    : perSecond_(perSecond), capacity_(std::max(1.0, perSecond)), tokens_(capacity_), at_(now) {}

bool EventRate::Take(Clock::time_point now) {
  if (perSecond_ <= 0) return true;
  // An equal or earlier `now` adds nothing, so no span counts twice.
  if (now > at_) {
    const std::chrono::duration<double> elapsed = now - at_;
    tokens_ = std::min(capacity_, tokens_ + elapsed.count() * perSecond_);
    at_ = now;
  }
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

}  // namespace engine::net::detail
