// The server's robot opponent: what it answers and when, drawn by the same rules the client's
// robot plan follows (the client still sends its own robot answers; they are not used).
//
//  - difficulty class: difficulty <= 2 -> 0, 3 -> 1, 4 or 5 -> 2, anything else -> 0;
//  - right with probability robot_rate[level-1].robot_rate_1[class] per cent, otherwise any of
//    the four choices (the right one included);
//  - thinking t seconds, uniform over robot_think_time[level-1].robot_think_time_1[right ? 0 : 1];
//    a t longer than battle_answer_second means the robot never answers (it times out).
#pragma once

#include "protocol/wire/AdBannerConfig.h"
#include "protocol/wire/QuizRecords.h"

#include <optional>
#include <random>

namespace pellumo::server {

struct RobotPlan {
  int choice = -1;                   // the value it will answer
  std::optional<int> thinkSeconds;   // after the answers open; none = it never answers
};

class RobotPlayer {
 public:
  static int DifficultyClass(int difficulty);

  // `level` is 1-based and must be within the configuration's robot tables.
  static RobotPlan Plan(const wire::AdBannerConfig& config, int level, const wire::QuizTopic& topic,
                        std::mt19937_64& rng);
};

}  // namespace pellumo::server
