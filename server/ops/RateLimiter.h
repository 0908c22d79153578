// A token bucket per key (a player's token, or the remote address before registration).
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pellumo::server {

class RateLimiter {
 public:
  // `per_second` requests are refilled each second up to `burst`. per_second <= 0 disables.
  RateLimiter(double per_second, double burst) : rate_(per_second), burst_(burst) {}

  // Takes one request from the key's bucket; false when the bucket is empty.
  bool Allow(const std::string& key);

 private:
  using Clock = std::chrono::steady_clock;
  struct Bucket {
    double tokens = 0;
    Clock::time_point last;
  };
  double rate_;
  double burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point lastSweep_ = Clock::now();
};

}  // namespace pellumo::server
