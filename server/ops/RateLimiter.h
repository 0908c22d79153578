// A token bucket per key: a verified player ("u:<id>") or a client address ("a:<address>").
//
// Memory is bounded whatever the keys: a key is cut to max_key_bytes, and past max_buckets the
// least recently used bucket is forgotten (it comes back full, which only favours its owner).
// Callers create buckets only for keys they have verified or for addresses, never for a raw
// header value, so random headers cannot grow the table.
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pellumo::server {

class RateLimiter {
 public:
  struct Options {
    double per_second = 20;          // refill rate; <= 0 disables the limiter
    double burst = 60;               // bucket size
    std::size_t max_buckets = 100000;
    std::size_t max_key_bytes = 64;
  };

  explicit RateLimiter(Options options);

  // Takes one request from the key's bucket (creating it full); false when the bucket is empty.
  bool Allow(std::string_view key);

  std::size_t size() const;
  bool enabled() const { return options_.per_second > 0; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Bucket {
    std::string key;
    double tokens = 0;
    Clock::time_point last;
  };
  Options options_;
  mutable std::mutex mutex_;
  std::list<Bucket> lru_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Bucket>::iterator> index_;  // views into lru_ keys
};

}  // namespace pellumo::server
