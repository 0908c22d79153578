// Whole battles through the real server with our Socket.IO client: two people, a person and the
// server's robot, abandoning, a person who vanishes, a drop that recovers, a fresh connection
// that re-binds its seat; then the results in the player's data and on the leaderboard.
#include "BattleFixture.h"
#include "TcpRelay.h"

namespace pellumo::server::test {
namespace {

// Points of an answer that arrives before the question opens (all 10 seconds left).
int FullPoints(const GameConfig& c, int index, int difficulty) {
  const int points = c.ad_config.battle_answer_second * c.battle.difficulty_weight[static_cast<std::size_t>(difficulty - 1)];
  return index >= c.ad_config.battle_double_score_min ? points * 2 : points;
}

int WrongValue(const Json& question) { return question.at("answer").get<int>() % 4 + 1; }

Json Config(Player& player) { return player.Call(CmdEnum::CONFIG, {{"device_id", ""}, {"platform", 1}}).data(); }

TEST(BattleFlow, TwoPeoplePlayAWholeBattleAndTheResultIsAppliedOnce) {
  ServerFixture fixture(BattleConfig());
  const GameConfig& c = fixture.server().config();
  Player a(fixture);
  Player b(fixture);
  BattleClient ca(fixture.port(), MatchSession(a));
  BattleClient cb(fixture.port(), MatchSession(b));
  ASSERT_TRUE(ca.Next("open") && cb.Next("open"));  // each sends "matching" on its first "open"

  const auto ma = ca.Next("matchOver");
  const auto mb = cb.Next("matchOver");
  ASSERT_TRUE(ma && mb);
  EXPECT_EQ((*ma)["room_id"], (*mb)["room_id"]);
  ASSERT_EQ((*ma)["room_info"].size(), 2u);
  // Each client finds itself by its own session id; the other seat's id is a public one.
  const Json bSeenByA = Opponent(*ma, ca.session());
  const Json aSeenByB = Opponent(*mb, cb.session());
  ASSERT_TRUE(bSeenByA.is_object() && aSeenByB.is_object());
  EXPECT_NE(bSeenByA["session_id"], cb.session());
  EXPECT_NE(aSeenByB["session_id"], ca.session());
  EXPECT_EQ(bSeenByA["name"], "Player" + std::to_string(b.user_id()));
  EXPECT_EQ(bSeenByA["is_robot"], 0);
  EXPECT_EQ(bSeenByA["dan"], (Json{{"dan", 1}, {"star", 1}}));
  EXPECT_EQ(Keys(bSeenByA), (std::vector<std::string>{"session_id", "name", "dan", "avatar", "is_robot"}));

  int totalA = 0;
  for (int k = 1; k <= c.ad_config.battle_max_question_num; ++k) {
    ca.Ready(k - 1);
    cb.Ready(k - 1);
    const auto qa = ca.Next("sendQuestion");
    const auto qb = cb.Next("sendQuestion");
    ASSERT_TRUE(qa && qb) << "question " << k;
    EXPECT_EQ((*qa)["current_topic_index"], k);
    EXPECT_EQ(*qa, *qb);
    const Json& q = (*qa)["question"];
    const int points = FullPoints(c, k, q["difficulty"]);
    totalA += points;

    ca.Answer(q["question_id"], q["answer"]);
    const auto own = ca.Next("answerResult");
    const auto seen = cb.Next("answerResult");
    ASSERT_TRUE(own && seen);
    EXPECT_EQ(*own, (Json{{"session_id", ca.session()}, {"scores", totalA}, {"choice_value", q["answer"]}, {"end", 0}, {"add_scores", points}}));
    EXPECT_EQ((*seen)["session_id"], aSeenByB["session_id"]);
    EXPECT_EQ((*seen)["scores"], totalA);

    cb.Answer(q["question_id"], WrongValue(q));
    const auto closedA = ca.Next("answerResult");
    const auto closedB = cb.Next("answerResult");
    ASSERT_TRUE(closedA && closedB);
    EXPECT_EQ((*closedA)["session_id"], bSeenByA["session_id"]);
    EXPECT_EQ((*closedA)["end"], 1);
    EXPECT_EQ((*closedA)["add_scores"], 0);
    EXPECT_EQ((*closedB)["session_id"], cb.session());
    EXPECT_EQ((*closedB)["choice_value"], WrongValue(q));
  }
  ca.Ready(c.ad_config.battle_max_question_num);
  cb.Ready(c.ad_config.battle_max_question_num);
  const auto ra = ca.Next("battleResult");
  const auto rb = cb.Next("battleResult");
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(*ra, (Json{{"session_id", ca.session()}, {"scores", totalA}, {"add_coin", c.battle.free_win_coin}, {"is_win", 1},
                      {"dan", {{"dan", 1}, {"star", 2}}}, {"win_repeat", 1}, {"prop", c.player.start_prop}}));
  EXPECT_EQ(*rb, (Json{{"session_id", cb.session()}, {"scores", 0}, {"add_coin", c.battle.free_lose_coin}, {"is_win", 0},
                      {"dan", {{"dan", 1}, {"star", 1}}}, {"win_repeat", 0}, {"prop", c.player.start_prop}}));

  // The balances and ranks the result announced are the stored ones.
  EXPECT_EQ(Config(a)["coin"], c.player.start_coin + c.battle.free_win_coin);
  EXPECT_EQ(Config(a)["dan"], (Json{{"dan", 1}, {"star", 2}}));
  EXPECT_EQ(Config(b)["coin"], c.player.start_coin + c.battle.free_lose_coin);
  const Json rank = b.Call(CmdEnum::RANK).data();
  EXPECT_EQ(rank["list"][0]["user_id"], a.user_id());
  EXPECT_EQ(rank["list"][0]["dan"], (Json{{"dan", 1}, {"star", 2}}));
  EXPECT_EQ(rank["self"]["rank"], 2);

  // A second "readyToGo" after the end changes nothing. A connection that comes back while the
  // finished room lingers gets the same result again, and nothing is paid twice.
  ca.Ready(c.ad_config.battle_max_question_num);
  EXPECT_EQ(ca.CountAfter("battleResult", 200ms), 1);
  BattleClient again(fixture.port(), ca.session());
  ASSERT_TRUE(again.Next("matchOver"));
  const auto repeated = again.Next("battleResult");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(*repeated, *ra);
  EXPECT_EQ(Config(a)["coin"], c.player.start_coin + c.battle.free_win_coin);

  LoopbackClient http("127.0.0.1", fixture.port());
  const std::string metrics = http.Send("GET", "/metrics", {}, "").body;
  EXPECT_NE(metrics.find("pellumo_battles_total{opponent=\"human\",outcome=\"decided\"} 1"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("pellumo_battle_answer_result_seconds_count 6"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("pellumo_battle_rooms 1"), std::string::npos) << metrics;
}

}  // namespace
}  // namespace pellumo::server::test
