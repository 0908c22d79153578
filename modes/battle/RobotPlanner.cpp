/*
 * Draws what a robot opponent does on one question. The robot's level picks a row in the config
 * tables and the question's difficulty picks a rate in it; one draw decides right or random, and
 * that outcome picks the thinking range.
 */
#include "modes/battle/RobotPlanner.h"

#include "core/util/CommonUtil.h"

namespace pellumo {

int RobotPlanner::DifficultyClass(int difficulty) {
  if (difficulty == 3) return 1;
  if (difficulty == 4 || difficulty == 5) return 2;
  return 0;
}

RobotPlan RobotPlanner::Plan(const wire::AdBannerConfig& config, int robotLevel, const wire::QuizTopic& topic) {
  RobotPlan plan;
  const auto level = static_cast<size_t>(robotLevel - 1);
  if (robotLevel < 1 || topic.list.empty() || level >= config.robot_rate.size() ||
      level >= config.robot_think_time.size())
    return plan;
  // Rates are percentages: with 70, a draw of 0.65 gives the right answer and 0.82 a random
  // choice.
  const auto& rates = config.robot_rate[level].robot_rate_1;
  const auto cls = static_cast<size_t>(DifficultyClass(topic.difficulty));
  if (cls >= rates.size()) return plan;

  const float r = CommonUtil::GetRandomNum(0.0f, 1.0f);
  plan.right = r < static_cast<float>(rates[cls]) / 100.0f;
  if (plan.right) {
    plan.chooseValue = topic.answer;
  } else {
    const int pick = CommonUtil::GetRandomNum(0, static_cast<int>(topic.list.size()), false);
    plan.chooseValue = topic.list[static_cast<size_t>(pick)].value;
  }

  const auto& ranges = config.robot_think_time[level].robot_think_time_1;
  const size_t which = plan.right ? 0 : 1;
  if (which >= ranges.size() || ranges[which].robot_think_time_2.size() < 2) return plan;
  const int lo = ranges[which].robot_think_time_2[0];
  const int hi = ranges[which].robot_think_time_2[1];
  // With a countdown of 10, t = 3 gives thinkTime 7, while t = 12 leaves it at -1. A range whose
  // upper end is below its lower one shrinks to lo.
  const int t = CommonUtil::GetRandomNum(lo, hi < lo ? lo : hi, true);
  // Past the countdown the robot never answers on its own.
  if (t <= config.battle_answer_second) plan.thinkTime = config.battle_answer_second - t;
  return plan;
}

}  // namespace pellumo
