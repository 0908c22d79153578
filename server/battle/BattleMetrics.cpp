/*
 * Collects battle and answer figures and renders them as Prometheus text. Battle outcomes and
 * robot wins sit behind a mutex, while answer timings and limit closes are atomics that writers
 * update without it. Render therefore sees a consistent set of battle counts, but has to reconcile
 * answer figures that may change while it reads. The gauges are not stored here; the caller passes
 * them in.
 */
#include "server/battle/BattleMetrics.h"

#include <algorithm>
#include <cstdio>

namespace pellumo::server {
namespace {

std::string Number(double value) {
  char text[32];
  // Nine significant digits keep small bucket bounds exact in the text: 0.00025 stays "0.00025"
  // and 0.00005 becomes "5e-05".
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

}  // namespace

void BattleMetrics::Battle(bool robot, const char* outcome, bool robotWon) {
  std::lock_guard lock(mutex_);
  ++battles_[{robot ? "robot" : "human", outcome}];
  // Counted apart because the outcome label does not tell which side won.
  if (robotWon) ++robotWins_;
}

void BattleMetrics::AnswerLatency(double seconds) {
  // Buckets are cumulative, as the histogram format wants: 0.003 s raises the bounds from 0.005 up
  // to 1.0, seven in all. An answer slower than 1.0 s raises none of them and shows up only under
  // +Inf.
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) buckets_[i].fetch_add(1, std::memory_order_relaxed);
  // Whole nanoseconds let the sum be a single integer addition; `seconds` must not be negative, as
  // the total is unsigned.
  answerNanoseconds_.fetch_add(static_cast<std::uint64_t>(seconds * 1e9), std::memory_order_relaxed);
  answers_.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t BattleMetrics::Battles(bool robot, const std::string& outcome) const {
  std::lock_guard lock(mutex_);
  // A lookup with find adds no entry, so asking for an unknown pair gives 0 and does not create a
  // line in Render.
  const auto it = battles_.find({robot ? "robot" : "human", outcome});
  return it == battles_.end() ? 0 : it->second;
}

std::uint64_t BattleMetrics::AnswerCount() const { return answers_.load(); }

std::string BattleMetrics::Render(std::size_t connections, std::size_t rooms, std::size_t waiting) const {
  std::lock_guard lock(mutex_);
  std::string out;
  const auto gauge = [&](const char* name, const char* help, double value) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " gauge\n" + name + " " + Number(value) + "\n";
  };
  gauge("pellumo_battle_connections", "Live Socket.IO connections of the battle server.", static_cast<double>(connections));
  gauge("pellumo_battle_rooms", "Live battle rooms.", static_cast<double>(rooms));
  gauge("pellumo_battle_waiting", "Players waiting for an opponent.", static_cast<double>(waiting));
  out += "# HELP pellumo_battles_total Finished battles, by opponent and outcome.\n";
  out += "# TYPE pellumo_battles_total counter\n";
  // Labels are written unescaped, so outcome names must stay free of quotes, backslashes and line
  // breaks.
  for (const auto& [key, count] : battles_)
    out += "pellumo_battles_total{opponent=\"" + key.first + "\",outcome=\"" + key.second + "\"} " +
           std::to_string(count) + "\n";
  out += "# HELP pellumo_battle_robot_wins_total Battles against a robot that the robot won.\n";
  out += "# TYPE pellumo_battle_robot_wins_total counter\n";
  out += "pellumo_battle_robot_wins_total " + std::to_string(robotWins_) + "\n";
  out += "# HELP pellumo_battle_limit_closes_total Connections closed for sending events too fast.\n";
  out += "# TYPE pellumo_battle_limit_closes_total counter\n";
  out += "pellumo_battle_limit_closes_total " + std::to_string(limitCloses_.load()) + "\n";
  out += "# HELP pellumo_battle_answer_result_seconds Time from an answer arriving to its result being sent.\n";
  out += "# TYPE pellumo_battle_answer_result_seconds histogram\n";
  // Read once, so that the +Inf bucket and the count below are the same number.
  const std::uint64_t answers = answers_.load();
  // An answer being recorded may already be in a bucket but not in `answers`. With 8 in the bucket
  // and 7 answers, 7 is written, since no bucket may exceed +Inf.
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    out += "pellumo_battle_answer_result_seconds_bucket{le=\"" + Number(kBuckets[i]) + "\"} " +
           std::to_string(std::min(buckets_[i].load(), answers)) + "\n";
  out += "pellumo_battle_answer_result_seconds_bucket{le=\"+Inf\"} " + std::to_string(answers) + "\n";
  out += "pellumo_battle_answer_result_seconds_sum " + Number(static_cast<double>(answerNanoseconds_.load()) / 1e9) + "\n";
  out += "pellumo_battle_answer_result_seconds_count " + std::to_string(answers) + "\n";
  return out;
}

}  // namespace pellumo::server
