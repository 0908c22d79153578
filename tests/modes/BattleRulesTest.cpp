// The battle's client-side rules that need no screen: the robot's plan and how a rank change is
// shown.

#include <gtest/gtest.h>

#include <set>

#include "engine/services/RandomSource.h"
#include "modes/battle/DanChange.h"
#include "modes/battle/RobotPlanner.h"

namespace {

using pellumo::DanChange;
using pellumo::RobotPlanner;
using Animation = pellumo::DanChange::Animation;
namespace wire = pellumo::wire;

TEST(RobotPlanner, DifficultyClassesFollowTheRobotTables) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 2}, {6, 0}, {9, 0}};
  for (auto [difficulty, cls] : cases) EXPECT_EQ(RobotPlanner::DifficultyClass(difficulty), cls) << difficulty;
}

wire::AdBannerConfig Tables(int rate, std::vector<int> rightRange, std::vector<int> randomRange, int seconds = 10) {
  wire::AdBannerConfig c;
  c.battle_answer_second = seconds;
  c.robot_rate = {{{rate, rate, rate}}};
  c.robot_think_time = {{{{rightRange}, {randomRange}}}};
  return c;
}

wire::QuizTopic Topic(int difficulty) {
  wire::QuizTopic q;
  q.difficulty = difficulty;
  q.answer = 3;
  for (int v = 1; v <= 4; ++v) q.list.push_back({v, ""});
  return q;
}

TEST(RobotPlanner, TheRateDecidesRightAndTheRangeTheMoment) {
  engine::RandomSource::Default().Seed(11);
  // Always right: the answer, thinking from the first range ([3, 3] of ten seconds: at 7).
  for (int i = 0; i < 20; ++i) {
    const auto plan = RobotPlanner::Plan(Tables(100, {3, 3}, {6, 6}), 1, Topic(4));
    EXPECT_TRUE(plan.right);
    EXPECT_EQ(plan.chooseValue, 3);
    EXPECT_EQ(plan.thinkTime, 7);
  }
  // Never right by the rate: any choice, the right one included, from the second range.
  std::set<int> picked;
  for (int i = 0; i < 200; ++i) {
    const auto plan = RobotPlanner::Plan(Tables(0, {3, 3}, {6, 6}), 1, Topic(6));
    EXPECT_FALSE(plan.right);
    EXPECT_EQ(plan.thinkTime, 4);
    picked.insert(plan.chooseValue);
  }
  EXPECT_EQ(picked, (std::set<int>{1, 2, 3, 4}));
}

TEST(RobotPlanner, NoAnswerBeyondTheCountdownOrTheTables) {
  // Thinking past the countdown, a level the tables lack, a question without choices.
  EXPECT_EQ(RobotPlanner::Plan(Tables(100, {11, 11}, {11, 11}), 1, Topic(1)).thinkTime, -1);
  EXPECT_EQ(RobotPlanner::Plan(Tables(100, {10, 10}, {10, 10}), 1, Topic(1)).thinkTime, 0);
  EXPECT_EQ(RobotPlanner::Plan(Tables(100, {3, 3}, {3, 3}), 2, Topic(1)).thinkTime, -1);
  EXPECT_EQ(RobotPlanner::Plan(Tables(100, {3, 3}, {3, 3}), 1, wire::QuizTopic{}).thinkTime, -1);
}

TEST(DanChange, EachResultShowsItsChange) {
  struct Case {
    wire::Dan previous, next;
    bool win;
    Animation animation;
    int startTier, startStars;
  };
  const Case cases[] = {
      {{7, 6}, {7, 7}, true, Animation::kNone, 7, 7},         // more than five stars: at once
      {{2, 5}, {3, 0}, true, Animation::kTierChange, 2, 0},   // promoted: from tier 2's badge
      {{3, 0}, {2, 4}, false, Animation::kTierChange, 3, 0},  // demoted: from tier 3's badge
      {{1, 1}, {1, 1}, false, Animation::kNone, 1, 1},        // the floor kept
      {{1, 1}, {1, 2}, true, Animation::kStarUp, 1, 2},       // a star gained
      {{2, 3}, {2, 2}, false, Animation::kStarDown, 2, 2},    // a star lost
      {{7, 6}, {7, 5}, false, Animation::kNone, 7, 5},        // five stars left after a loss
      {{3, 2}, {3, 2}, false, Animation::kNone, 3, 2},        // a draw keeps the rank: no lost star
  };
  for (const Case& c : cases) {
    const DanChange plan = DanChange::Plan(c.previous, c.next, c.win);
    SCOPED_TRACE(std::to_string(c.previous.dan) + "/" + std::to_string(c.previous.star) + " -> " +
                 std::to_string(c.next.dan) + "/" + std::to_string(c.next.star));
    EXPECT_EQ(plan.animation, c.animation);
    EXPECT_EQ(plan.startTier, c.startTier);
    EXPECT_EQ(plan.startStars, c.startStars);
  }
}

}  // namespace
