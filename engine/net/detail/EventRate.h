#pragma once
// A token bucket for the events one session may send: `perSecond` tokens a second, holding at
// most as many (and at least one), full at the start.

#include <chrono>

namespace engine::net::detail {

class EventRate {
 public:
  using Clock = std::chrono::steady_clock;

  // `perSecond` 0 (or less) lets everything through.
  explicit EventRate(double perSecond, Clock::time_point now = Clock::now());

  // Whether one more event may pass at `now`; takes its token when it may.
  bool Take(Clock::time_point now = Clock::now());

 private:
  double perSecond_;
  double capacity_;
  double tokens_;
  Clock::time_point at_;
};

}  // namespace engine::net::detail
