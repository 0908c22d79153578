/*
 * Keeps remembered nonces twice: seen_ answers whether one was used, byTime_ orders them by body
 * time for removal. The two must hold the same nonces, so they are changed in pairs under the
 * mutex.
 */
#include "server/ops/ReplayGuard.h"

#include <cstring>
#include <utility>

namespace pellumo::server {

std::size_t ReplayGuard::NonceHash::operator()(const Nonce& n) const {
  // The nonce is random: its first bytes are as good a hash as any.
  std::size_t h = 0;
  std::memcpy(&h, n.data(), sizeof h);
  return h;
}

ReplayGuard::ReplayGuard(Options options) : options_(options) {
  if (options_.max_nonces < 1) options_.max_nonces = 1;
}

void ReplayGuard::ExpireLocked(std::int64_t now) {
  const std::int64_t oldest = now - options_.window_seconds;
  // The set is sorted by time, so the loop can stop at the first entry still inside the window.
  while (!byTime_.empty() && byTime_.begin()->first < oldest) {
    seen_.erase(byTime_.begin()->second);
    byTime_.erase(byTime_.begin());
  }
}

ReplayGuard::Verdict ReplayGuard::Check(std::int64_t body_time, const Nonce& nonce, std::int64_t now) {
  if (options_.window_seconds <= 0) return Verdict::FRESH;
  const std::int64_t window = options_.window_seconds;
  if (body_time < now - window || body_time > now + window) return Verdict::STALE;
  std::lock_guard lock(mutex_);
  // Equality counts too: a dropped nonce had exactly the floor's time, and seen_ no longer knows
  // it.
  if (body_time <= floor_) return Verdict::STALE;
  if (seen_.count(nonce)) return Verdict::REPLAYED;
  ExpireLocked(now);
  if (seen_.size() >= options_.max_nonces) {
    const auto oldest = byTime_.begin();
    floor_ = oldest->first;
    seen_.erase(oldest->second);
    byTime_.erase(oldest);
    // The new body may itself be no newer than the one just dropped. With times 100 and 105 stored
    // and the table full, a body of 99 raises the floor to 100 and is refused.
    if (body_time <= floor_) return Verdict::STALE;
  }
  seen_.insert(nonce);
  byTime_.emplace(body_time, nonce);
  return Verdict::FRESH;
}

std::size_t ReplayGuard::size() const {
  std::lock_guard lock(mutex_);
  return seen_.size();
}

}  // namespace pellumo::server
