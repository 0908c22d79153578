#include "server/ops/RateLimiter.h"

#include <algorithm>

namespace pellumo::server {

bool RateLimiter::Allow(const std::string& key) {
  if (rate_ <= 0) return true;
  const auto now = Clock::now();
  std::lock_guard lock(mutex_);
  // Forget buckets that have been full for a while, so the table stays small.
  if (now - lastSweep_ > std::chrono::seconds(60)) {
    const double fullAfter = burst_ / rate_;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      const double idle = std::chrono::duration<double>(now - it->second.last).count();
      it = idle > fullAfter + 60 ? buckets_.erase(it) : std::next(it);
    }
    lastSweep_ = now;
  }
  auto [it, inserted] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& bucket = it->second;
  if (!inserted) {
    const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
    bucket.tokens = std::min(burst_, bucket.tokens + elapsed * rate_);
    bucket.last = now;
  }
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

}  // namespace pellumo::server
