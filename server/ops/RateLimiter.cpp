/*
 * Refills buckets lazily, without a timer: Allow works out what has accrued since the key's last
 * call. The list keeps the order of use and the index finds a bucket by key; both change together
 * under the mutex.
 */
#include "server/ops/RateLimiter.h"

#include <algorithm>

namespace pellumo::server {

RateLimiter::RateLimiter(Options options) : options_(options) {
  options_.max_buckets = std::max<std::size_t>(1, options_.max_buckets);
  options_.max_key_bytes = std::max<std::size_t>(1, options_.max_key_bytes);
}

bool RateLimiter::Allow(std::string_view key) {
  if (options_.per_second <= 0) return true;
  key = key.substr(0, options_.max_key_bytes);
  const auto now = Clock::now();
  std::lock_guard lock(mutex_);
  auto found = index_.find(key);
  if (found == index_.end()) {
    if (index_.size() >= options_.max_buckets) {
      // The index key is a view into this list node, so the index entry must go before the node
      // does.
      index_.erase(lru_.back().key);
      lru_.pop_back();
    }
    lru_.push_front(Bucket{std::string(key), options_.burst, now});
    found = index_.emplace(lru_.front().key, lru_.begin()).first;
  } else {
    lru_.splice(lru_.begin(), lru_, found->second);
  }
  Bucket& bucket = *found->second;
  const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
  // At 20 per second an empty bucket holds one token again after 0.05 s.
  bucket.tokens = std::min(options_.burst, bucket.tokens + elapsed * options_.per_second);
  bucket.last = now;
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

std::size_t RateLimiter::size() const {
  std::lock_guard lock(mutex_);
  return index_.size();
}

}  // namespace pellumo::server
