/*
 * Keeps two maps that mirror each other under one mutex: token hash to account row, and user id to
 * that hash, so a player's entry can be dropped without knowing the token.
 */
#include "server/store/TokenCache.h"

namespace pellumo::server {

std::optional<AuthRow> TokenCache::Find(std::string_view token_hash) const {
  std::lock_guard lock(mutex_);
  const auto it = byToken_.find(std::string(token_hash));
  if (it == byToken_.end()) return std::nullopt;
  return it->second;
}

std::uint64_t TokenCache::Generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

void TokenCache::Offer(std::string_view token_hash, const AuthRow& row, std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  if (generation != generation_ || capacity_ == 0) return;  // a token changed meanwhile
  // Both old entries go first: emplace leaves an existing key alone and would keep a stale row.
  if (const auto old = tokenOf_.find(row.user_id); old != tokenOf_.end()) {
    byToken_.erase(old->second);
    tokenOf_.erase(old);
  }
  if (byToken_.size() >= capacity_) {  // full: start again rather than track ages
    byToken_.clear();
    tokenOf_.clear();
  }
  byToken_.emplace(std::string(token_hash), row);
  tokenOf_.emplace(row.user_id, std::string(token_hash));
}

void TokenCache::Forget(int user_id) {
  std::lock_guard lock(mutex_);
  // Counts even when nothing is cached for the user, since a lookup under way may still offer the
  // old row.
  ++generation_;
  if (const auto it = tokenOf_.find(user_id); it != tokenOf_.end()) {
    byToken_.erase(it->second);
    tokenOf_.erase(it);
  }
}

std::size_t TokenCache::Size() const {
  std::lock_guard lock(mutex_);
  return byToken_.size();
}

}  // namespace pellumo::server
