#pragma once

#include "protocol/wire/AdBannerConfig.h"
#include "protocol/wire/QuizRecords.h"

namespace pellumo {

// What the client plays for a robot opponent on one question: the choice it sends for the robot
// and the countdown value at which it sends it. The battle server draws its own robot from the
// same tables and uses the client's answer for nothing; the client sends it all the same, as
// the battle protocol expects.
struct RobotPlan {
  int chooseValue = -1;  // the robot's choice (the right one when `right`)
  bool right = false;
  int thinkTime = -1;    // the countdown value (whole seconds left) of the answer; -1 for none
};

class RobotPlanner {
 public:
  // The robot tables' difficulty class: 0 for difficulty 1, 2 and 6 or more (and anything
  // below 1), 1 for 3, 2 for 4 and 5.
  static int DifficultyClass(int difficulty);

  // Draws the plan of a robot of `robotLevel` (1-based into robot_rate and robot_think_time) for
  // `topic`: right with the table's percentage for the question's class (else any of the four
  // choices, the right one included), thinking a whole number of seconds drawn from the range
  // for a right or a random answer. A level or class the tables lack gives no answer at all
  // (the server times the robot out); a thinking time beyond the countdown too.
  static RobotPlan Plan(const wire::AdBannerConfig& config, int robotLevel, const wire::QuizTopic& topic);
};

}  // namespace pellumo
