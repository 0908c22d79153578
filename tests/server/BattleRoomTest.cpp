// One room on a virtual clock with a recording host: what each seat is sent, the points by time
// left, the robot's moment, the time-outs, refusals that change nothing, draws, abandoning,
// absent people and what a returning socket is sent again.
#include "server/battle/BattleRoom.h"
#include "server/rules/GameConfig.h"

#include <gtest/gtest.h>

namespace pellumo::server {
namespace {

using wire::ErrorCode;
using wire::Json;
using namespace std::chrono_literals;

// One question each at difficulties 1, 3 and 5, and the tests expect them in that order. The
// answers here include 0, while a value of 0 is refused as a choice during play, so tests read the
// right answer from the question that was sent, not from this bank.
const char* kBank = R"([
  {"id": 1, "category": "general", "difficulty": 1, "type": 1, "desc": "One?", "image": "", "choices": ["a", "b", "c", "d"], "answer": 0},
  {"id": 2, "category": "general", "difficulty": 3, "type": 1, "desc": "Two?", "image": "", "choices": ["a", "b", "c", "d"], "answer": 1},
  {"id": 3, "category": "general", "difficulty": 5, "type": 1, "desc": "Three?", "image": "", "choices": ["a", "b", "c", "d"], "answer": 2}
])";

struct Sent {
  int seat;
  std::string event;
  Json payload;
};

// Keeps what the room reports in plain vectors and fields, so a test can check the outcome right
// after each room call without waiting. Presence and lantern balances are set directly by the
// tests.
class RecordingHost : public BattleRoom::Host {
 public:
  void Send(int seat, const char* event, Json payload) override { sent.push_back({seat, event, std::move(payload)}); }
  bool Present(int seat) override { return present[static_cast<std::size_t>(seat)]; }
  // Takes the whole cost or nothing. With 2 lanterns and a cost of 3 it returns an empty optional
  // and leaves 2; with 3 lanterns it returns 0, a successful charge that must be told apart from
  // the refusal.
  std::optional<int> ChargeLanterns(int seat, int cost) override {
    int& have = lanterns[static_cast<std::size_t>(seat)];
    if (have < cost) return std::nullopt;
    have -= cost;
    return have;
  }
  void Finished(const BattleEnd& e) override { end = e; }

  // The events sent to `seat` named `event`, in order.
  std::vector<Json> To(int seat, const std::string& event) const {
    std::vector<Json> out;
    for (const auto& s : sent)
      if (s.seat == seat && s.event == event) out.push_back(s.payload);
    return out;
  }

  std::vector<Sent> sent;
  std::array<bool, 2> present{true, true};
  std::array<int, 2> lanterns{0, 0};
  // Empty until the room reports its end, which is how tests ask whether the battle is over.
  std::optional<BattleEnd> end;
};

// The secret is the session id sent to the person's own seat, while the "shown-" form is the one
// the other seat may see.
BattleSeat Person(const std::string& secret, int user) {
  return {false, user, secret, "shown-" + std::to_string(user), "Player" + std::to_string(user), "", {1, 1}, 0};
}

BattleSeat Robot() { return {true, 0, "", "public-robot", "Robot Pip", "robot_1", {1, 3}, 1}; }

class BattleRoomTest : public ::testing::Test {
 protected:
  // Round values keep the expected times easy to add up: answers open 2 s after a question is
  // sent, and a silent seat is timed out 10 * 1000 + 1500 = 11500 ms after that.
  BattleRoomTest() : bank(QuestionBank::Parse(kBank)) {
    config.ad_config.battle_max_question_num = 3;
    config.ad_config.battle_answer_second = 10;
    config.ad_config.battle_double_score_min = 3;
    // Rows go by robot level, columns by difficulty class. Level 1 is right every time; a rate of
    // 0 leaves the other levels to a random pick.
    config.ad_config.robot_rate = {{{100, 100, 100}}, {{0, 0, 0}}, {{0, 0, 0}}};
    // Each level has two thinking ranges in seconds, the first for a robot that is to be right and
    // the second for one left to a random pick. Level 2, with its rate of 0, therefore thinks for
    // 20 s, past the 10 s countdown.
    config.ad_config.robot_think_time = {{{{{3, 3}}, {{3, 3}}}}, {{{{3, 3}}, {{20, 20}}}}, {{{{3, 3}}, {{3, 3}}}}};
    config.battle.intro_ms = 2000;
    config.battle.second_ms = 1000;
    config.battle.answer_grace_ms = 1500;
    config.battle.ready_wait_ms = 6000;
    config.battle.first_ready_wait_ms = 10000;
    config.battle.room_linger_ms = 30000;
  }

  // Building a room destroys the one before it, so a reference from an earlier call must not be
  // used afterwards.
  BattleRoom& Make(BattleSeat first, BattleSeat second) {
    room.emplace("room-1", std::array<BattleSeat, 2>{std::move(first), std::move(second)}, config.battle, config.ad_config,
                 bank, host);
    return *room;
  }

  // The question last sent to `seat`.
  Json Question(int seat) const {
    const auto questions = host.To(seat, "sendQuestion");
    EXPECT_FALSE(questions.empty());
    // EXPECT_FALSE does not stop the test, and back() on an empty vector is undefined, hence the
    // null value as a fallback.
    return questions.empty() ? Json() : questions.back()["question"];
  }
  // Difficulties count from 1 and the table from 0, so nothing below 1 may be passed.
  int Weight(int difficulty) const { return config.battle.difficulty_weight[static_cast<std::size_t>(difficulty - 1)]; }

  GameConfig config;
  QuestionBank bank;
  RecordingHost host;
  // Declared after config, bank and host, so it is destroyed before the objects it was built from.
  std::optional<BattleRoom> room;
  // A fixed instant that reads no real clock, so results do not depend on how fast the machine
  // runs.
  const BattleRoom::Time t0 = BattleRoom::Clock::time_point{} + 1000s;
};

// OnReady and OnAnswer return an empty optional when they accept an event, so ASSERT_FALSE around
// them means it was taken. Time moves by the instants passed in, and a deadline takes effect once
// OnTimer is called with a time that has reached it.
TEST_F(BattleRoomTest, APersonAgainstTheRobotScoresByTimeLeftAndTimesOut) {
  BattleRoom& r = Make(Person("secret-a", 1), Robot());
  r.Start(t0);
  const auto match = host.To(0, "matchOver");
  ASSERT_EQ(match.size(), 1u);
  EXPECT_EQ(match[0]["room_info"][0]["session_id"], "secret-a");
  EXPECT_EQ(match[0]["room_info"][1], (Json{{"session_id", "public-robot"}, {"name", "Robot Pip"}, {"dan", {{"dan", 1}, {"star", 3}}},
                                            {"avatar", "robot_1"}, {"is_robot", 1}}));
  EXPECT_TRUE(host.To(1, "matchOver").empty()) << "nothing is sent to a robot";

  // Question 1 (difficulty 1): the robot answers right 3 s after the answers open, the person at 4.5 s.
  ASSERT_FALSE(r.OnReady(0, 0, t0 + 3s));
  const Json q1 = Question(0);
  const auto open = t0 + 3s + 2s;
  // The robot's planned answer falls before the 11.5 s time-out, so it is the next thing due. Its
  // seat needed no ready step for the question to go out.
  EXPECT_EQ(r.Deadline(), open + 3s);
  r.OnTimer(open + 3s);
  auto results = host.To(0, "answerResult");
  ASSERT_EQ(results.size(), 1u);
  // Three of ten seconds are gone, which leaves 7 times the weight. The running total is in
  // scores, this question's share in add_scores, and end stays 0 until both seats are done.
  EXPECT_EQ(results[0], (Json{{"session_id", "public-robot"}, {"scores", 7 * Weight(1)}, {"choice_value", q1["answer"]},
                              {"end", 0}, {"add_scores", 7 * Weight(1)}}));
  ASSERT_FALSE(r.OnAnswer(0, q1["question_id"], 0, q1["answer"], open + 4500ms));
  results = host.To(0, "answerResult");
  ASSERT_EQ(results.size(), 2u);
  // At 4.5 s just four whole seconds count as spent, so 10 - 4 = 6 are scored.
  EXPECT_EQ(results[1], (Json{{"session_id", "secret-a"}, {"scores", 6 * Weight(1)}, {"choice_value", q1["answer"]},
                              {"end", 1}, {"add_scores", 6 * Weight(1)}}));

  // Question 2: the person never answers and is timed out with -1 after the countdown and grace.
  ASSERT_FALSE(r.OnReady(0, 1, open + 6s));
  const Json q2 = Question(0);
  EXPECT_EQ(q2["difficulty"], 3);
  const auto open2 = open + 6s + 2s;
  r.OnTimer(open2 + 3s);
  // With the robot done, the person's time-out is what remains.
  EXPECT_EQ(r.Deadline(), open2 + 11500ms);
  r.OnTimer(open2 + 11499ms);
  // Two results from question 1 plus the robot's for question 2: one millisecond before the limit
  // the person is not yet timed out.
  EXPECT_EQ(host.To(0, "answerResult").size(), 3u);
  r.OnTimer(open2 + 11500ms);
  results = host.To(0, "answerResult");
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[3], (Json{{"session_id", "secret-a"}, {"scores", 6 * Weight(1)}, {"choice_value", -1}, {"end", 1}, {"add_scores", 0}}));

  // Nobody says ready: the room goes on by itself after ready_wait_ms. Question 3 is doubled.
  r.OnTimer(open2 + 11500ms + 6s);
  const Json q3 = Question(0);
  EXPECT_EQ(host.To(0, "sendQuestion").back()["current_topic_index"], 3);
  // The 6 s ready wait runs from the time-out that closed question 2, and the 2 s intro follows
  // it.
  const auto open3 = open2 + 11500ms + 6s + 2s;
  r.OnTimer(open3 + 3s);
  EXPECT_EQ(host.To(0, "answerResult").back()["add_scores"], 2 * 7 * Weight(5));
  // A person may send -1 before the countdown is over; it is accepted as an answer worth nothing.
  ASSERT_FALSE(r.OnAnswer(0, q3["question_id"], 0, -1, open3 + 5s));
  // Ready step 3 follows the last question, so it ends the battle instead of opening another one.
  ASSERT_FALSE(r.OnReady(0, 3, open3 + 6s));
  ASSERT_TRUE(host.end);
  EXPECT_EQ(host.end->winner, 1);
  EXPECT_EQ(host.end->leaver, -1);
  // The person scored on question 1 alone. The robot had 7 s left each time, doubled to 14 on the
  // third.
  EXPECT_EQ(host.end->scores, (std::array<int, 2>{6 * Weight(1), 7 * Weight(1) + 7 * Weight(3) + 14 * Weight(5)}));
  EXPECT_FALSE(r.Deadline()) << "nothing runs while the result is being settled";

  wire::BalanceInfo result{"secret-a", host.end->scores[0], 10, 0, {1, 1}, 0, 5};
  // The 30 s linger counts from this settling at 7 s, so the room must still be there at 36 s and
  // may go at 37 s.
  r.Settled({result, std::nullopt}, open3 + 7s);
  ASSERT_EQ(host.To(0, "battleResult").size(), 1u);
  EXPECT_EQ(host.To(0, "battleResult")[0], wire::ToJson(result));
  EXPECT_FALSE(r.Reapable(open3 + 36s));
  EXPECT_TRUE(r.Reapable(open3 + 37s));
}

TEST_F(BattleRoomTest, ARobotThatThinksPastTheCountdownIsTimedOut) {
  BattleRoom& r = Make(Person("secret-a", 1), [] {
    BattleSeat robot = Robot();
    robot.robot_level = 2;  // right never, thinking 20 s on a 10 s countdown
    return robot;
  }());
  r.Start(t0);
  ASSERT_FALSE(r.OnReady(0, 0, t0));
  const auto open = t0 + 2s;
  // A 20 s plan sets no earlier deadline, so a single timer call at 11.5 s times out both seats,
  // seat 0 first, and end turns 1 with the second result.
  EXPECT_EQ(r.Deadline(), open + 11500ms);
  r.OnTimer(open + 11500ms);
  const auto results = host.To(0, "answerResult");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]["session_id"], "secret-a");
  EXPECT_EQ(results[0]["end"], 0);
  EXPECT_EQ(results[1]["session_id"], "public-robot");
  EXPECT_EQ(results[1]["choice_value"], -1);
  EXPECT_EQ(results[1]["end"], 1);
}

TEST_F(BattleRoomTest, RefusedEventsChangeNothing) {
  BattleRoom& r = Make(Person("secret-a", 1), Person("secret-b", 2));
  // Seat 0 is one lantern short of the aid's price of 3, and seat 1 has exactly enough.
  host.lanterns = {2, 3};
  r.Start(t0);
  EXPECT_EQ(r.OnReady(0, 1, t0)->code, ErrorCode::SESSION_REBUILD) << "not the step the battle is at";
  EXPECT_EQ(r.OnAnswer(0, 1, 0, 1, t0)->code, ErrorCode::SESSION_REBUILD) << "no question is open";
  ASSERT_FALSE(r.OnReady(0, 0, t0));
  EXPECT_TRUE(host.To(0, "sendQuestion").empty()) << "waits for the other person";
  ASSERT_FALSE(r.OnReady(1, 0, t0));
  const Json q = Question(0);
  const int id = q["question_id"];
  // Gives another valid choice whatever the answer is: 1 becomes 2, and 4 wraps round to 1.
  const int wrong = q["answer"].get<int>() % 4 + 1;

  struct Case {
    int seat, question, type, value;
    ErrorCode code;
  };
  const Case refused[] = {
      {0, id + 1, 0, 1, ErrorCode::SESSION_REBUILD},   // another question
      {0, id, 2, 1, ErrorCode::INVALID_FIELD},         // no such choice type
      {0, id, 0, 5, ErrorCode::INVALID_FIELD},         // no such choice
      {0, id, 0, 0, ErrorCode::INVALID_FIELD},
      {0, id, 1, wrong, ErrorCode::NOT_ENOUGH_LANTERNS},  // 2 lanterns for a 3-lantern aid
  };
  // At t0 + 1s the 2 s intro is still running, yet a valid answer is taken then, as seat 1's aid
  // shows below. None of these rows is refused for being early.
  for (const auto& c : refused) {
    const auto verdict = r.OnAnswer(c.seat, c.question, c.type, c.value, t0 + 1s);
    ASSERT_TRUE(verdict) << c.question << "/" << c.type << "/" << c.value;
    EXPECT_EQ(verdict->code, c.code);
  }
  EXPECT_TRUE(host.To(0, "answerResult").empty());
  EXPECT_EQ(host.lanterns[0], 2);

  // The aid buys the right answer, whatever value came with it, and takes the lanterns.
  ASSERT_FALSE(r.OnAnswer(1, id, 1, wrong, t0 + 1s));
  EXPECT_EQ(host.lanterns[1], 0);
  EXPECT_EQ(host.To(1, "answerResult")[0]["choice_value"], q["answer"]);
  EXPECT_EQ(r.OnAnswer(1, id, 0, wrong, t0 + 1s)->code, ErrorCode::SESSION_REBUILD) << "counted once";
  // Seat 1's accepted answer reached seat 0 once, and the refused repeat sent nothing.
  EXPECT_EQ(host.To(0, "answerResult").size(), 1u);
}

// Both players finish on 0 by different ways, A by giving up with -1 and B by a wrong choice, so
// time left plays no part in the draw.
TEST_F(BattleRoomTest, SecretsStayWithTheirOwnersAndEqualScoresDraw) {
  BattleRoom& r = Make(Person("secret-a", 1), Person("secret-b", 2));
  r.Start(t0);
  auto now = t0;
  for (int k = 1; k <= 3; ++k) {
    ASSERT_FALSE(r.OnReady(0, k - 1, now));
    ASSERT_FALSE(r.OnReady(1, k - 1, now));
    const Json q = Question(0);
    ASSERT_FALSE(r.OnAnswer(0, q["question_id"], 0, -1, now + 3s));
    ASSERT_FALSE(r.OnAnswer(1, q["question_id"], 0, q["answer"].get<int>() % 4 + 1, now + 3s));
    now += 5s;
  }
  ASSERT_FALSE(r.OnReady(0, 3, now));
  EXPECT_FALSE(host.end) << "the last ready step waits for both";
  ASSERT_FALSE(r.OnReady(1, 3, now));
  ASSERT_TRUE(host.end);
  EXPECT_EQ(host.end->winner, -1);
  // Searching the serialised text finds a leaked session id at whatever depth it sits in the
  // payload.
  for (const auto& s : host.sent) {
    const std::string text = s.payload.dump();
    EXPECT_EQ(text.find(s.seat == 0 ? "secret-b" : "secret-a"), std::string::npos) << s.event << " " << text;
  }
  // Two answers on each of three questions reach both seats, so the search above had real traffic
  // to look through.
  EXPECT_EQ(host.To(0, "answerResult").size(), 6u);
  EXPECT_EQ(host.To(1, "answerResult").size(), 6u);
}

TEST_F(BattleRoomTest, AbandoningAbsentPeopleAndAReturningSocket) {
  BattleRoom& r = Make(Person("secret-a", 1), Person("secret-b", 2));
  r.Start(t0);
  host.present[1] = false;  // B's socket is gone: A alone moves the battle on
  ASSERT_FALSE(r.OnReady(0, 0, t0));
  const Json q = Question(0);
  EXPECT_EQ(host.To(1, "sendQuestion").size(), 1u) << "sent to the seat all the same (kept for its return)";

  // B comes back on a new connection: it is sent the room and the open question again.
  host.present[1] = true;
  r.Resend(1, true);
  EXPECT_EQ(host.To(1, "matchOver").size(), 2u);
  EXPECT_EQ(host.To(1, "sendQuestion").size(), 2u);
  ASSERT_FALSE(r.OnAnswer(1, q["question_id"], 0, q["answer"], t0 + 2s));
  // B has answered and A has not, so the question is still open for the room. The seat's own
  // answer decides whether it is repeated.
  r.Resend(1, false);
  EXPECT_EQ(host.To(1, "sendQuestion").size(), 2u) << "an answered question is not sent again";

  ASSERT_FALSE(r.OnAbandon(0, t0 + 3s));
  ASSERT_TRUE(host.end);
  // Leaving hands the win to the other seat at once, although A's answer was still outstanding.
  EXPECT_EQ(host.end->leaver, 0);
  EXPECT_EQ(host.end->winner, 1);
  EXPECT_EQ(r.OnAbandon(1, t0 + 3s)->code, ErrorCode::SESSION_REBUILD);
  // A never answered this question, so the refusal comes from the battle being over.
  EXPECT_EQ(r.OnAnswer(0, q["question_id"], 0, q["answer"], t0 + 3s)->code, ErrorCode::SESSION_REBUILD);

  // The leaver's slot is empty, and an empty slot sends no result. B's goes out here and again on
  // the resend, which makes two.
  r.Settled({std::nullopt, wire::BalanceInfo{"secret-b", 100, 50, 1, {1, 2}, 1, 5}}, t0 + 4s);
  r.Resend(1, true);
  EXPECT_EQ(host.To(1, "battleResult").size(), 2u) << "a finished room repeats the result to a returning socket";
  EXPECT_TRUE(host.To(0, "battleResult").empty());
}

}  // namespace
}  // namespace pellumo::server
