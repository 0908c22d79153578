// Refuses request bodies replayed within the request window.
//
// Every body carries the client's `time` and a random 24-byte cipher nonce. A body whose time
// is more than `window_seconds` from the server's clock is stale; a fresh one is remembered by
// its nonce until its time leaves the window, and the same nonce again is a replay.
//
// Memory is bounded by `max_nonces`. When it is full the nonce with the oldest time is dropped
// and that time becomes a floor: bodies not newer than the floor are refused as well, so a
// dropped nonce can never be replayed. Under such pressure honest clients whose clocks lag
// behind the others are refused too (they see the stale-time answer), never a replay let in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <climits>
#include <mutex>
#include <set>
#include <unordered_set>

namespace pellumo::server {

class ReplayGuard {
 public:
  using Nonce = std::array<std::uint8_t, 24>;
  enum class Verdict { FRESH, STALE, REPLAYED };

  struct Options {
    int window_seconds = 300;  // <= 0: times are not checked and nothing is remembered
    std::size_t max_nonces = 200000;
  };

  explicit ReplayGuard(Options options);

  // Checks a body's time against `now` (server seconds) and, when fresh, remembers its nonce.
  Verdict Check(std::int64_t body_time, const Nonce& nonce, std::int64_t now);

  std::size_t size() const;

 private:
  struct NonceHash {
    std::size_t operator()(const Nonce& n) const;
  };
  void ExpireLocked(std::int64_t now);

  Options options_;
  mutable std::mutex mutex_;
  std::set<std::pair<std::int64_t, Nonce>> byTime_;
  std::unordered_set<Nonce, NonceHash> seen_;
  std::int64_t floor_ = INT64_MIN;  // bodies with time <= floor_ are refused
};

}  // namespace pellumo::server
