// What the operator console shows of the traffic: requests per minute by command over the last
// hour, and the last commands of each player (bounded: the least recently active players are
// forgotten first). Thread-safe; kept in memory only.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace pellumo::server {

class RequestSeries {
 public:
  static constexpr int kMinutes = 60;          // minutes of history
  static constexpr std::size_t kPerPlayer = 20;  // commands kept per player
  static constexpr std::size_t kPlayers = 10000; // players remembered

  struct Command {
    std::int64_t at = 0;
    std::string command;
    int code = 0;
  };

  void Record(const std::string& command, int code, int user_id, std::int64_t now);

  // Counts per minute (oldest first, the current minute last) of each command seen in the last
  // kMinutes minutes; `minutes` receives the start of each minute (Unix seconds).
  std::map<std::string, std::vector<int>> PerMinute(std::int64_t now, std::vector<std::int64_t>& minutes) const;
  // The player's last commands, newest first.
  std::vector<Command> Recent(int user_id) const;

 private:
  mutable std::mutex mutex_;
  // minute start -> command -> count
  std::map<std::int64_t, std::map<std::string, int>> minutes_;
  std::list<int> lru_;  // most recent first
  struct Player {
    std::deque<Command> commands;
    std::list<int>::iterator position;
  };
  std::unordered_map<int, Player> players_;
};

}  // namespace pellumo::server
