#pragma once
// Accounts of the session tokens a store has verified, so that a player command need not open a
// transaction only to look its token up. A token that changes is forgotten, and a lookup that
// raced with the change is not kept:
//   - read Generation() before the transaction of the lookup starts;
//   - Offer() the row found, with that generation: it is kept only when no token changed since;
//   - Forget(user) once the change of that user's token has committed.
// One token is kept per player (the newest offered). Thread-safe.

#include "server/store/StoreRows.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pellumo::server {

class TokenCache {
 public:
  explicit TokenCache(std::size_t capacity = 100000) : capacity_(capacity) {}

  std::optional<AuthRow> Find(std::string_view token_hash) const;
  std::uint64_t Generation() const;
  void Offer(std::string_view token_hash, const AuthRow& row, std::uint64_t generation);
  void Forget(int user_id);
  std::size_t Size() const;

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::uint64_t generation_ = 0;
  std::unordered_map<std::string, AuthRow> byToken_;
  std::unordered_map<int, std::string> tokenOf_;  // the token kept for each player
};

}  // namespace pellumo::server
