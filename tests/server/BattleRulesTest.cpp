// The battle rules on their own: rank moves, points and coins, the robot's plan, and the strict
// reading of the client's event payloads.
#include "server/battle/BattleEvent.h"
#include "server/battle/BattleScoring.h"
#include "server/battle/DanRules.h"
#include "server/battle/RobotPlayer.h"
#include "server/rules/GameConfig.h"

#include <gtest/gtest.h>

#include <set>

namespace pellumo::server {
namespace {

using wire::Dan;
using wire::Json;

// The constructor argument is the top tier. It matters in three ways: where extra stars may pile
// up, where a climb stops, and what a higher stored tier is cut down to.
TEST(DanRules, WinsLossesAndTheFloorAndCeiling) {
  const DanRules rules(7);
  struct Case {
    Dan before;
    bool win;
    Dan after;
  };
  // Winning and then losing does not lead back to the same rank: {2, 5} rises to {3, 0}, and a
  // loss from there gives {2, 4}. Ranks out of range are first brought into range and then moved,
  // so {1, 0} becomes {1, 1} and a win makes it {1, 2}, while {9, 3} becomes {7, 3} and then {7,
  // 4}.
  const Case cases[] = {
      {{2, 5}, true, {3, 0}},   // five stars and a win open the next tier
      {{2, 3}, true, {2, 4}},
      {{1, 1}, true, {1, 2}},
      {{3, 0}, false, {2, 4}},  // no star left: down a tier, with four
      {{3, 2}, false, {3, 1}},
      {{1, 1}, false, {1, 1}},  // the floor
      {{1, 2}, false, {1, 1}},
      {{7, 5}, true, {7, 6}},   // only the top tier holds more than five
      {{7, 9}, false, {7, 8}},
      {{7, 0}, false, {6, 4}},
      {{1, 0}, true, {1, 2}},   // a rank below the floor counts as the floor
      {{9, 3}, true, {7, 4}},   // a tier above the top counts as the top
  };
  for (const auto& c : cases) {
    const Dan after = c.win ? rules.AfterWin(c.before) : rules.AfterLoss(c.before);
    EXPECT_EQ(after, c.after) << c.before.dan << "/" << c.before.star << (c.win ? " win" : " loss");
  }
  // A new player starts on the floor, the rank that a loss cannot lower.
  EXPECT_EQ(DanRules::Start(), (Dan{1, 1}));
}

TEST(BattleScoring, SecondsLeftPointsAndCoins) {
  GameConfig config;
  config.ad_config.battle_answer_second = 10;
  config.ad_config.battle_double_score_min = 4;
  const BattleScoring scoring(config.battle, config.ad_config);
  using std::chrono::milliseconds;
  // Whole seconds elapsed are subtracted from 10, and the result is kept within 0 to 10. At 999 ms
  // no full second has passed, so 10 remain; at 9999 ms nine have passed, so 1 remains. A negative
  // time, before the answers open, earns no more than the full count.
  const std::pair<long long, int> left[] = {{-500, 10}, {0, 10}, {999, 10}, {1000, 9}, {9999, 1}, {10000, 0}, {60000, 0}};
  for (const auto& [ms, seconds] : left) EXPECT_EQ(scoring.SecondsLeft(milliseconds(ms)), seconds) << ms << " ms";

  // Expected points are built from the configured weights, so changing a weight does not break
  // these checks. The arguments of Points are the question's number counted from 1, its difficulty
  // and the seconds left.
  const auto& w = config.battle.difficulty_weight;
  EXPECT_EQ(scoring.Points(1, 1, 10), 10 * w[0]);
  EXPECT_EQ(scoring.Points(3, 5, 4), 4 * w[4]);
  EXPECT_EQ(scoring.Points(4, 3, 7), 2 * 7 * w[2]);   // doubled from battle_double_score_min
  EXPECT_EQ(scoring.Points(5, 0, 7), 2 * 7 * w[0]);   // an unrated question weighs as difficulty 1
  EXPECT_EQ(scoring.Points(2, 2, 0), 0);

  const auto& b = config.battle;
  struct CoinCase {
    bool gold;
    int fee;
    BattleOutcome outcome;
    bool leaver;
    int coins;
  };
  // A gold draw pays back exactly the fee and a gold loss pays nothing. Leaving changes the
  // outcome just for the free battle, where an ordinary loss still earns coins and a leaver's does
  // not.
  const CoinCase coins[] = {
      {false, 0, BattleOutcome::WIN, false, b.free_win_coin},
      {false, 0, BattleOutcome::DRAW, false, b.free_draw_coin},
      {false, 0, BattleOutcome::LOSS, false, b.free_lose_coin},
      {false, 0, BattleOutcome::LOSS, true, 0},
      {true, 500, BattleOutcome::WIN, false, 500 * b.gold_win_percent / 100},
      {true, 500, BattleOutcome::DRAW, false, 500},
      {true, 500, BattleOutcome::LOSS, false, 0},
      {true, 500, BattleOutcome::LOSS, true, 0},
  };
  for (const auto& c : coins) EXPECT_EQ(scoring.Coins(c.gold, c.fee, c.outcome, c.leaver), c.coins);
}

// The answer is one of the choice values 1 to 4, not a position in the list.
wire::QuizTopic Topic(int difficulty, int answer) {
  wire::QuizTopic t;
  t.question_id = 7;
  t.difficulty = difficulty;
  for (int v = 1; v <= 4; ++v) t.list.push_back({v, "choice"});
  t.answer = answer;
  return t;
}

TEST(RobotPlayer, PlansFollowTheRateAndThinkingTables) {
  // Difficulties 0 to 2 share the easy class, 3 is the middle one, and 4 and 5 are the hard one. A
  // value beyond the scale, such as 6, falls back to easy.
  const std::pair<int, int> classes[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 2}, {6, 0}};
  for (const auto& [difficulty, cls] : classes) EXPECT_EQ(RobotPlayer::DifficultyClass(difficulty), cls) << difficulty;

  wire::AdBannerConfig ad = GameConfig::DefaultAdBannerConfig();
  ad.battle_answer_second = 10;
  ad.robot_rate = {{{100, 0, 50}}};
  // The second range runs past the 10 s countdown on purpose, so that draws of 11 and 12 give a
  // robot that never answers.
  ad.robot_think_time = {{{{{3, 3}}, {{2, 12}}}}};
  // A fixed seed repeats the same sequence on every run, so a failure can be reproduced.
  std::mt19937_64 rng(42);

  // Always right on an easy question, answering when the counter shows 7.
  for (int i = 0; i < 50; ++i) {
    // Difficulty 2 is in the easy class, whose rate of 100 leaves nothing to chance, and the 3 to
    // 3 range fixes the time too.
    const RobotPlan plan = RobotPlayer::Plan(ad, 1, Topic(2, 3), rng);
    EXPECT_EQ(plan.choice, 3);
    EXPECT_EQ(plan.thinkSeconds, 3);
  }
  // Rate 0: any of the four choices, the right one included, with the second thinking range;
  // a thinking time past the countdown means no answer at all.
  std::set<int> choices;
  bool neverAnswers = false;
  // Enough rounds to see every outcome: with an even draw, the chance of missing one given choice
  // 400 times running is 0.75 to the power of 400.
  for (int i = 0; i < 400; ++i) {
    const RobotPlan plan = RobotPlayer::Plan(ad, 1, Topic(3, 2), rng);
    // A choice is collected even when the plan has no thinking time, so both outcomes count
    // towards the set.
    choices.insert(plan.choice);
    if (!plan.thinkSeconds) {
      neverAnswers = true;
    } else {
      EXPECT_GE(*plan.thinkSeconds, 2);
      // Ten is still allowed, because a thinking time equal to the countdown is not past it.
      EXPECT_LE(*plan.thinkSeconds, 10);
    }
  }
  EXPECT_EQ(choices, (std::set<int>{1, 2, 3, 4}));
  EXPECT_TRUE(neverAnswers);
}

TEST(BattleEvent, PayloadsAreReadStrictly) {
  using Kind = BattleEvent::Kind;
  // A valid answer that the cases below alter one field at a time. The choice value is text, and
  // "-1" stands for no answer.
  const Json answer = {{"session_id", "s"}, {"room_id", "r"}, {"question_id", 5}, {"choice_type", 0}, {"choice_value", "-1"}};
  struct Case {
    Kind kind;
    Json args;
    bool ok;
  };
  // Works on its own copy, so the shared payload stays intact for the next case. A null value
  // removes the key instead of storing null, and the result is wrapped in an array because Read
  // takes the event's argument list.
  const auto with = [](Json o, const char* key, Json value) {
    if (value.is_null()) o.erase(key); else o[key] = std::move(value);
    return Json::array({o});
  };
  // Some rows guard against quiet conversions. 4294967296 is 2 to the power of 32 and would turn
  // into 0, a valid choice type, if it were cut to 32 bits. "1234567890" would fit in an int, so
  // it has to be refused by a tighter limit than overflow.
  const Case cases[] = {
      {Kind::MATCHING, Json::array({{{"session_id", "s"}, {"version_code", 6}}}), true},
      {Kind::MATCHING, Json::array({{{"session_id", "s"}, {"version_code", "6"}}}), false},
      {Kind::MATCHING, Json::array({{{"session_id", ""}, {"version_code", 6}}}), false},
      {Kind::MATCHING, Json::array({{{"session_id", std::string(129, 'x')}, {"version_code", 6}}}), false},
      {Kind::MATCHING, Json::array({"not an object"}), false},
      {Kind::MATCHING, Json::array(), false},
      {Kind::ANSWER, Json::array({answer}), true},
      {Kind::ANSWER, with(answer, "choice_value", "3"), true},
      {Kind::ANSWER, with(answer, "choice_value", 3), false},  // a number where the client sends text
      {Kind::ANSWER, with(answer, "choice_value", "3.0"), false},
      {Kind::ANSWER, with(answer, "choice_value", "+3"), false},
      {Kind::ANSWER, with(answer, "choice_value", "1234567890"), false},
      {Kind::ANSWER, with(answer, "choice_value", ""), false},
      {Kind::ANSWER, with(answer, "question_id", "5"), false},
      {Kind::ANSWER, with(answer, "question_id", 5.5), false},
      {Kind::ANSWER, with(answer, "room_id", nullptr), false},
      {Kind::ANSWER, with(answer, "choice_type", 4294967296LL), false},
      {Kind::READY, Json::array({{{"session_id", "s"}, {"room_id", "r"}, {"current_topic_index", 0}}}), true},
      {Kind::READY, Json::array({{{"session_id", "s"}, {"room_id", "r"}}}), false},
      {Kind::ABANDON, Json::array({{{"session_id", "s"}, {"room_id", "r"}}}), true},
      {Kind::ABANDON, Json::array({{{"session_id", 7}, {"room_id", "r"}}}), false},
  };
  for (const auto& c : cases) {
    BattleEvent ev;
    // Read returns an empty optional on success and fills ev. A fresh event for each case keeps
    // values from an earlier one out of the check.
    const auto refusal = BattleEvent::Read(c.kind, c.args, ev);
    EXPECT_EQ(!refusal, c.ok) << c.args.dump();
    if (refusal) {
      EXPECT_EQ(refusal->code, wire::ErrorCode::INVALID_FIELD);
    }
  }
  BattleEvent ev;
  ASSERT_FALSE(BattleEvent::Read(Kind::ANSWER, with(answer, "choice_value", "4"), ev));
  // The text "4" arrives as the number 4, so later code compares integers.
  EXPECT_EQ(ev.choice_value, 4);
  EXPECT_EQ(ev.question_id, 5);
}

}  // namespace
}  // namespace pellumo::server
