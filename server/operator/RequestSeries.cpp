/*
 * Counts requests by minute and command, and keeps a short list of recent commands for each
 * player. Record feeds both under one mutex and trims them as it goes; PerMinute and Recent return
 * copies, so callers need no lock.
 */
#include "server/operator/RequestSeries.h"

namespace pellumo::server {

namespace {
// Rounds down to the minute, also below zero: 125 gives 120 and -5 gives -60.
std::int64_t MinuteOf(std::int64_t t) { return t - ((t % 60) + 60) % 60; }
}  // namespace

void RequestSeries::Record(const std::string& command, int code, int user_id, std::int64_t now) {
  std::lock_guard lock(mutex_);
  const std::int64_t minute = MinuteOf(now);
  // The loop below then drops old minutes: at 7200 those up to 3600 go, leaving 3660 to 7200,
  // which is 60 minutes.
  ++minutes_[minute][command];
  while (!minutes_.empty() && minutes_.begin()->first <= minute - kMinutes * 60) minutes_.erase(minutes_.begin());
  // Requests without a player still count in the minutes above.
  if (user_id <= 0) return;
  auto it = players_.find(user_id);
  if (it == players_.end()) {
    if (players_.size() >= kPlayers) {
      players_.erase(lru_.back());
      lru_.pop_back();
    }
    lru_.push_front(user_id);
    it = players_.emplace(user_id, Player{{}, lru_.begin()}).first;
  } else {
    // splice moves the node without invalidating iterators, so position stays right.
    lru_.splice(lru_.begin(), lru_, it->second.position);
  }
  auto& commands = it->second.commands;
  commands.push_front({now, command, code});
  if (commands.size() > kPerPlayer) commands.pop_back();
}

std::map<std::string, std::vector<int>> RequestSeries::PerMinute(std::int64_t now,
                                                                 std::vector<std::int64_t>& minutes) const {
  std::lock_guard lock(mutex_);
  const std::int64_t last = MinuteOf(now);
  minutes.clear();
  for (int i = kMinutes - 1; i >= 0; --i) minutes.push_back(last - i * 60);
  std::map<std::string, std::vector<int>> series;
  for (const auto& [minute, counts] : minutes_) {
    const std::int64_t index = (minute - minutes.front()) / 60;
    if (index < 0 || index >= kMinutes) continue;
    for (const auto& [command, count] : counts) {
      auto& values = series[command];
      // Starts at zero so that quiet minutes show as 0.
      if (values.empty()) values.assign(kMinutes, 0);
      values[static_cast<std::size_t>(index)] += count;
    }
  }
  return series;
}

std::vector<RequestSeries::Command> RequestSeries::Recent(int user_id) const {
  std::lock_guard lock(mutex_);
  const auto it = players_.find(user_id);
  if (it == players_.end()) return {};
  return {it->second.commands.begin(), it->second.commands.end()};
}

}  // namespace pellumo::server
