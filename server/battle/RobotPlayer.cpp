/*
 * Draws a robot's answer and thinking time for one question from the ad_config tables, using the
 * caller's random generator.
 */
#include "server/battle/RobotPlayer.h"

namespace pellumo::server {

int RobotPlayer::DifficultyClass(int difficulty) {
  if (difficulty == 3) return 1;
  if (difficulty == 4 || difficulty == 5) return 2;
  return 0;
}

RobotPlan RobotPlayer::Plan(const wire::AdBannerConfig& config, int level, const wire::QuizTopic& topic,
                            std::mt19937_64& rng) {
  const auto index = static_cast<std::size_t>(level - 1);
  const int rate = config.robot_rate.at(index).robot_rate_1.at(static_cast<std::size_t>(DifficultyClass(topic.difficulty)));
  const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
  const bool right = draw < rate / 100.0;
  RobotPlan plan;
  // An empty list must not reach the else branch, where size() - 1 would wrap around.
  if (right || topic.list.empty()) {
    plan.choice = topic.answer;
  } else {
    // The right choice can be drawn here too: at rate 60 with one right choice in four, the robot
    // is right 60 + 40 / 4 = 70 per cent of the time.
    const auto pick = std::uniform_int_distribution<std::size_t>(0, topic.list.size() - 1)(rng);
    plan.choice = topic.list[pick].value;
  }
  const auto& range = config.robot_think_time.at(index).robot_think_time_1.at(right ? 0 : 1).robot_think_time_2;
  const int t = std::uniform_int_distribution<int>(range.at(0), range.at(1))(rng);
  if (t <= config.battle_answer_second) plan.thinkSeconds = t;
  return plan;
}

}  // namespace pellumo::server
