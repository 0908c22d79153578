// The battle server's figures in the Prometheus text format, appended to /metrics:
//   pellumo_battle_connections          live Socket.IO connections (gauge)
//   pellumo_battle_rooms                live rooms, finished ones not yet reaped included (gauge)
//   pellumo_battle_waiting              players waiting for an opponent (gauge)
//   pellumo_battles_total{opponent,outcome}  finished battles; opponent "human" or "robot",
//                                       outcome "decided", "draw" or "abandoned"
//   pellumo_battle_robot_wins_total     battles against a robot that the robot won
//   pellumo_battle_limit_closes_total   connections closed for sending events too fast
//   pellumo_battle_answer_result_seconds  from an "answerQuestion" arriving to its "answerResult"
//                                       being queued to the seats (histogram)
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace pellumo::server {

class BattleMetrics {
 public:
  static constexpr std::array<double, 13> kBuckets{0.00005, 0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                                   0.01,    0.025,  0.05,    0.1,    0.25,  1.0};

  void Battle(bool robot, const char* outcome, bool robotWon);
  void AnswerLatency(double seconds);
  void LimitClose() { ++limitCloses_; }

  std::string Render(std::size_t connections, std::size_t rooms, std::size_t waiting) const;

  std::uint64_t Battles(bool robot, const std::string& outcome) const;
  std::uint64_t AnswerCount() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::uint64_t> battles_;
  std::uint64_t robotWins_ = 0;
  // Answers are counted without a lock: every socket thread records them.
  std::array<std::atomic<std::uint64_t>, kBuckets.size()> buckets_{};
  std::atomic<std::uint64_t> answers_{0};
  std::atomic<std::uint64_t> answerNanoseconds_{0};
  std::atomic<std::uint64_t> limitCloses_{0};
};

}  // namespace pellumo::server
