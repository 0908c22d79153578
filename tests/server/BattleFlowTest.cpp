// Whole battles through the real server with our Socket.IO client: two people, a person and the
// server's robot, abandoning, a person who vanishes, a drop that recovers, a fresh connection
// that re-binds its seat; then the results in the player's data and on the leaderboard.
#include "BattleFixture.h"
#include "tests/support/TcpRelay.h"

namespace pellumo::server::test {
namespace {

// Points of an answer that arrives before the question opens (all 10 seconds left).
int FullPoints(const GameConfig& c, int index, int difficulty) {
  // Questions and difficulties both count from 1, hence the shift into the weight table. With 10
  // seconds and doubling from question 2, a weight of 2 gives 20 points on question 1 and 40 on
  // questions 2 and 3.
  const int points = c.ad_config.battle_answer_second * c.battle.difficulty_weight[static_cast<std::size_t>(difficulty - 1)];
  return index >= c.ad_config.battle_double_score_min ? points * 2 : points;
}

// Moves to the next choice within 1 to 4 and wraps around: 1 becomes 2 and 4 becomes 1, so the
// result differs from the right answer.
int WrongValue(const Json& question) { return question.at("answer").get<int>() % 4 + 1; }

// Asks the server anew on each call, so the tests compare the stored player data and not what a
// battle event announced.
Json Config(Player& player) { return player.Call(CmdEnum::CONFIG, {{"device_id", ""}, {"platform", 1}}).data(); }

class BattleFlow : public BackendTest {};
INSTANTIATE_BACKENDS(BattleFlow);

// A answers each question right and B wrong, which makes every score, coin and rank predictable.
// The order is fixed by waiting for both clients to see A's answer before B sends its own.
TEST_P(BattleFlow, TwoPeoplePlayAWholeBattleAndTheResultIsAppliedOnce) {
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
  // Each client gets its own view of the room, so the id under which A appears to B has to be
  // taken from B's "matchOver". It is needed below to recognise A's answers on B's side.
  const Json aSeenByB = Opponent(*mb, cb.session());
  ASSERT_TRUE(bSeenByA.is_object() && aSeenByB.is_object());
  EXPECT_NE(bSeenByA["session_id"], cb.session());
  EXPECT_NE(aSeenByB["session_id"], ca.session());
  EXPECT_EQ(bSeenByA["name"], "Player" + std::to_string(b.user_id()));
  EXPECT_EQ(bSeenByA["is_robot"], 0);
  EXPECT_EQ(bSeenByA["dan"], (Json{{"dan", 1}, {"star", 1}}));
  // Comparing the whole list of keys also fails when the server tells a player more about the
  // opponent than these five fields.
  EXPECT_EQ(Keys(bSeenByA), (std::vector<std::string>{"session_id", "name", "dan", "avatar", "is_robot"}));

  int totalA = 0;
  for (int k = 1; k <= c.ad_config.battle_max_question_num; ++k) {
    // The index names the question just finished, so 0 asks for the first question. After the
    // loop, 3 reports the last one finished and brings the result.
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
    // The question stays open with "end" 0 because B has not answered yet. "scores" is the running
    // total, while "add_scores" is what this answer earned.
    EXPECT_EQ(*own, (Json{{"session_id", ca.session()}, {"scores", totalA}, {"choice_value", q["answer"]}, {"end", 0}, {"add_scores", points}}));
    EXPECT_EQ((*seen)["session_id"], aSeenByB["session_id"]);
    EXPECT_EQ((*seen)["scores"], totalA);

    // The second answer closes the question at once, with "end" 1 for both clients, so the loop
    // does not have to wait for the countdown.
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
  // A's win moves it from star 1 to star 2 and starts a winning run of 1. B keeps its rank and is
  // still given the coins of a loss. The free battle leaves the "prop" count of both as it was.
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
  // CountAfter counts from the start of the connection, so 1 is the result already read above and
  // means that no second one came.
  EXPECT_EQ(ca.CountAfter("battleResult", 200ms), 1);
  // A second client with A's session id sends "matching" when it opens. This has to happen within
  // the 3 s that BattleConfig lets a finished room linger.
  BattleClient again(fixture.port(), ca.session());
  ASSERT_TRUE(again.Next("matchOver"));
  const auto repeated = again.Next("battleResult");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(*repeated, *ra);
  EXPECT_EQ(Config(a)["coin"], c.player.start_coin + c.battle.free_win_coin);

  LoopbackClient http("127.0.0.1", fixture.port());
  const std::string metrics = http.Send("GET", "/metrics", {}, "").body;
  EXPECT_NE(metrics.find("pellumo_battles_total{opponent=\"human\",outcome=\"decided\"} 1"), std::string::npos) << metrics;
  // Three questions with two answers each make 6 timed results. The room gauge below is still 1
  // because the finished room has not yet been removed.
  EXPECT_NE(metrics.find("pellumo_battle_answer_result_seconds_count 6"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("pellumo_battle_rooms 1"), std::string::npos) << metrics;
}

TEST_P(BattleFlow, APersonAloneMeetsARobotThatTheServerPlays) {
  GameConfig config = BattleConfig();
  // Nobody else is going to join, so the wait before a robot takes the seat is cut from 2 s to 200
  // ms.
  config.battle.match_wait_ms = 200;
  config.battle.intro_ms = 200;  // the robot answers a set time after the opening
  // Robots of every level always answer right, 2 countdown seconds after the answers open.
  config.ad_config.robot_rate = {{{100, 100, 100}}, {{100, 100, 100}}, {{100, 100, 100}}};
  // Equal lower and upper bounds leave no spread in the thinking time, so the robot's score can be
  // worked out exactly.
  config.ad_config.robot_think_time = {{{{{2, 2}}, {{2, 2}}}}, {{{{2, 2}}, {{2, 2}}}}, {{{{2, 2}}, {{2, 2}}}}};
  ServerFixture fixture(config);
  const GameConfig& c = fixture.server().config();
  Player a(fixture);
  BattleClient ca(fixture.port(), MatchSession(a));
  const auto match = ca.Next("matchOver", 3s);
  ASSERT_TRUE(match);
  const Json robot = Opponent(*match, ca.session());
  EXPECT_EQ(robot["is_robot"], 1);
  EXPECT_EQ(robot["name"].get<std::string>().rfind("Robot ", 0), 0u) << robot.dump();
  EXPECT_EQ(robot["avatar"], "robot_1");
  EXPECT_EQ(robot["dan"], wire::ToJson(c.battle.robots[0].dan));

  for (int k = 1; k <= c.ad_config.battle_max_question_num; ++k) {
    ca.Ready(k - 1);
    const auto q = ca.Next("sendQuestion");
    ASSERT_TRUE(q);
    const Json& question = (*q)["question"];
    // The client sends its own plan for the robot (a wrong answer here): checked, and not used.
    ca.Answer(question["question_id"], WrongValue(question), 0, robot["session_id"]);
    // The first result must be the robot's own answer. If the client's wrong plan had been played,
    // the value would differ from the right one and the points would be 0.
    const auto robotResult = ca.Next("answerResult");
    ASSERT_TRUE(robotResult);
    EXPECT_EQ((*robotResult)["session_id"], robot["session_id"]);
    EXPECT_EQ((*robotResult)["choice_value"], question["answer"]) << "the server's robot answers right";
    // Two of the ten seconds are gone when the robot answers, so it earns 8/10 of the full points:
    // 16 where an early answer earns 20.
    EXPECT_EQ((*robotResult)["add_scores"], FullPoints(c, k, question["difficulty"]) * 8 / 10);
    // The value -1 stands for no choice, the same value a timed-out seat reports. It scores
    // nothing and, as the second answer, closes the question.
    ca.Answer(question["question_id"], -1);
    const auto closed = ca.Next("answerResult");
    ASSERT_TRUE(closed);
    EXPECT_EQ((*closed)["session_id"], ca.session());
    EXPECT_EQ((*closed)["end"], 1);
  }
  ca.Ready(c.ad_config.battle_max_question_num);
  const auto result = ca.Next("battleResult");
  ASSERT_TRUE(result);
  EXPECT_EQ((*result)["is_win"], 0);
  // The person gave no right answer, so a score above 0 would mean that points of the robot's seat
  // were credited to the wrong side.
  EXPECT_EQ((*result)["scores"], 0);
  EXPECT_EQ(ca.CountAfter("businessError", 100ms), 0) << "the robot answers of the client were accepted";
  EXPECT_EQ(fixture.server().metrics().Count("BATTLE_MATCH", 0), 1u);

  LoopbackClient http("127.0.0.1", fixture.port());
  const std::string metrics = http.Send("GET", "/metrics", {}, "").body;
  EXPECT_NE(metrics.find("pellumo_battles_total{opponent=\"robot\",outcome=\"decided\"} 1"), std::string::npos);
  EXPECT_NE(metrics.find("pellumo_battle_robot_wins_total 1"), std::string::npos);
}

TEST_P(BattleFlow, AbandoningEndsTheBattleAtOnceForBoth) {
  ServerFixture fixture(BattleConfig());
  const GameConfig& c = fixture.server().config();
  Player a(fixture);
  Player b(fixture);
  BattleClient ca(fixture.port(), MatchSession(a));
  BattleClient cb(fixture.port(), MatchSession(b));
  ASSERT_TRUE(ca.Next("open") && cb.Next("open"));
  ASSERT_TRUE(ca.Next("matchOver") && cb.Next("matchOver"));
  ca.Ready(0);
  cb.Ready(0);
  const auto q = ca.Next("sendQuestion");
  ASSERT_TRUE(q && cb.Next("sendQuestion"));
  // B takes the lead before leaving, so A's win below cannot come from the scores.
  cb.Answer((*q)["question"]["question_id"], (*q)["question"]["answer"]);  // B leads
  ASSERT_TRUE(ca.Next("answerResult"));
  cb.Abandon();
  const auto ra = ca.Next("battleResult");
  const auto rb = cb.Next("battleResult");
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ((*ra)["is_win"], 1) << "the one who stays wins, whatever the scores";
  EXPECT_EQ((*ra)["add_coin"], c.battle.free_win_coin);
  EXPECT_EQ((*ra)["dan"], (Json{{"dan", 1}, {"star", 2}}));
  EXPECT_EQ((*rb)["is_win"], 0);
  // Leaving pays nothing, unlike a battle lost by playing to the end, and the points B had already
  // earned remain in its result.
  EXPECT_EQ((*rb)["add_coin"], 0);
  EXPECT_GT((*rb)["scores"].get<int>(), 0);
  // The total of 1 is the question both have already received.
  EXPECT_EQ(ca.CountAfter("sendQuestion", 200ms), 1) << "no further question";
}

TEST_P(BattleFlow, AVanishedPersonLosesEveryQuestionByTimeOut) {
  GameConfig config = BattleConfig();
  // With the usual intro of 1 s each of the three questions would take much longer. Here it is 200
  // ms and the 400 ms countdown, well within the 3 s allowed for the timed-out answer.
  config.battle.intro_ms = 200;  // each question waits out the countdown for the absent person
  ServerFixture fixture(config);
  const GameConfig& c = fixture.server().config();
  Player a(fixture);
  Player b(fixture);
  BattleClient ca(fixture.port(), MatchSession(a));
  // Held by pointer so that the client can be destroyed, and its connection with it, in the middle
  // of the test.
  auto cb = std::make_unique<BattleClient>(fixture.port(), MatchSession(b));
  ASSERT_TRUE(ca.Next("open") && cb->Next("open"));
  const auto match = ca.Next("matchOver");
  ASSERT_TRUE(match && cb->Next("matchOver"));
  const Json gone = Opponent(*match, ca.session());
  cb.reset();  // B closes its client and never comes back

  for (int k = 1; k <= c.ad_config.battle_max_question_num; ++k) {
    ca.Ready(k - 1);
    const auto q = ca.Next("sendQuestion");
    ASSERT_TRUE(q) << "question " << k << " comes without waiting for the absent person";
    ca.Answer((*q)["question"]["question_id"], (*q)["question"]["answer"]);
    // A's own answer comes first and leaves the question open. The next "answerResult" is the one
    // the server makes for the absent seat when time runs out.
    ASSERT_TRUE(ca.Next("answerResult"));
    const auto timedOut = ca.Next("answerResult", 3s);
    ASSERT_TRUE(timedOut);
    // The whole record is compared: no choice, no points, and "end" 1, so the battle goes on
    // although B never answers.
    EXPECT_EQ(*timedOut, (Json{{"session_id", gone["session_id"]}, {"scores", 0}, {"choice_value", -1}, {"end", 1}, {"add_scores", 0}}));
  }
  ca.Ready(c.ad_config.battle_max_question_num);
  const auto result = ca.Next("battleResult");
  ASSERT_TRUE(result);
  EXPECT_EQ((*result)["is_win"], 1);
  // The absent person's loss is applied too.
  EXPECT_EQ(Config(b)["coin"], c.player.start_coin + c.battle.free_lose_coin);
}

TEST_P(BattleFlow, ADropMidQuestionRecoversTheMissedEventsAndTheQuestion) {
  ServerFixture fixture(BattleConfig());
  Player a(fixture);
  Player b(fixture);
  testsupport::TcpRelay relay(fixture.port());
  // Only A connects through the relay, so cutting it leaves B's connection alone.
  BattleClient ca(relay.port(), MatchSession(a));  // A's network runs through the relay
  BattleClient cb(fixture.port(), MatchSession(b));
  // This first "open" is kept because its "sid" must come back unchanged after the drop.
  const auto opened = ca.Next("open");
  ASSERT_TRUE(opened && cb.Next("open"));
  ASSERT_TRUE(ca.Next("matchOver") && cb.Next("matchOver"));
  ca.Ready(0);
  cb.Ready(0);
  const auto q = ca.Next("sendQuestion");
  ASSERT_TRUE(q && cb.Next("sendQuestion"));
  const Json& question = (*q)["question"];

  relay.CutAll();
  // A has to notice the break before B answers; otherwise B's answer might not fall into the time
  // A is away.
  ASSERT_TRUE(ca.Next("error"));
  cb.Answer(question["question_id"], question["answer"]);  // while A is away
  ASSERT_TRUE(cb.Next("answerResult"));
  const auto back = ca.Next("open");
  ASSERT_TRUE(back);
  // The default reconnection delay of 100 ms is far below the 10 s recovery time in BattleConfig,
  // so the old connection state can still be resumed.
  EXPECT_TRUE((*back)["recovered"].get<bool>());
  EXPECT_EQ((*back)["sid"], (*opened)["sid"]);
  const auto missed = ca.Next("answerResult");
  ASSERT_TRUE(missed) << "B's answer, sent while A was away, is replayed";
  // The replayed answer is B's, and the question is still waiting for A. The long intro gives A
  // time to return before the countdown has run out.
  EXPECT_EQ((*missed)["end"], 0);

  ca.Answer(question["question_id"], question["answer"]);
  const auto closed = ca.Next("answerResult");
  ASSERT_TRUE(closed);
  EXPECT_EQ((*closed)["session_id"], ca.session());
  EXPECT_EQ((*closed)["end"], 1);
  // Asked only to be above 0, since the time A needs to come back may have cost it some of the
  // seconds.
  EXPECT_GT((*closed)["add_scores"].get<int>(), 0);
  EXPECT_EQ(ca.CountAfter("businessError", 50ms), 0);
}

TEST_P(BattleFlow, AFreshConnectionRebindsTheSeatBySessionId) {
  ServerFixture fixture(BattleConfig());
  Player a(fixture);
  Player b(fixture);
  auto ca = std::make_unique<BattleClient>(fixture.port(), MatchSession(a));
  BattleClient cb(fixture.port(), MatchSession(b));
  ASSERT_TRUE(ca->Next("open") && cb.Next("open"));
  ASSERT_TRUE(ca->Next("matchOver") && cb.Next("matchOver"));
  ca->Ready(0);
  cb.Ready(0);
  ASSERT_TRUE(ca->Next("sendQuestion") && cb.Next("sendQuestion"));
  // Both strings are copied because the client that owns them is destroyed two lines further on.
  const std::string session = ca->session();
  const std::string room = ca->room();
  ca.reset();

  // A new connection (no recovery) with the same session id gets the room and the open question again.
  BattleClient again(fixture.port(), session);
  // The new client sends "matching" with the old session id as it opens. The server answers with
  // the room it already has, which the equal room id proves, and does not seat the player in a new
  // battle.
  const auto match = again.Next("matchOver");
  ASSERT_TRUE(match);
  EXPECT_EQ((*match)["room_id"], room);
  const auto q = again.Next("sendQuestion");
  ASSERT_TRUE(q);
  // Still question 1: coming back does not move the battle on, and B has not answered either.
  EXPECT_EQ((*q)["current_topic_index"], 1);
  again.Answer((*q)["question"]["question_id"], (*q)["question"]["answer"]);
  const auto own = again.Next("answerResult");
  ASSERT_TRUE(own);
  EXPECT_EQ((*own)["session_id"], session);
  EXPECT_GT((*own)["add_scores"].get<int>(), 0);
  // B sees the answer as well, so the new connection plays in the same room as before.
  ASSERT_TRUE(cb.Next("answerResult"));
}

TEST_P(BattleFlow, ARestartEndsLiveBattlesAndGivesTheFeesBack) {
  GameConfig config = BattleConfig();
  config.player.start_coin = 1000;
  ServerFixture fixture(config);
  // The scene has an entry fee, paid when BATTLE_MATCH gives out the session. With a fee of 100, A
  // would go from 1000 to 900, to 800 with the unused session, and back to 900 after the restart.
  const int fee = config.ad_config.gold_scenes[0].gold;
  Player a(fixture);
  Player b(fixture);
  auto ca = std::make_unique<BattleClient>(fixture.port(), MatchSession(a, config.ad_config.gold_scenes[0].scene_type));
  auto cb = std::make_unique<BattleClient>(fixture.port(), MatchSession(b, config.ad_config.gold_scenes[0].scene_type));
  ASSERT_TRUE(ca->Next("open") && cb->Next("open"));
  ASSERT_TRUE(ca->Next("matchOver") && cb->Next("matchOver"));
  EXPECT_EQ(Config(a)["coin"], 1000 - fee);
  // Paid for but not used by any client yet, so at the restart it belongs to no battle.
  const std::string unused = MatchSession(a, config.ad_config.gold_scenes[0].scene_type);
  EXPECT_EQ(Config(a)["coin"], 1000 - 2 * fee);

  fixture.Restart();
  EXPECT_TRUE(ca->Next("error")) << "the server's sockets are closed";
  Player a2(fixture, a);
  Player b2(fixture, b);
  EXPECT_EQ(Config(a2)["coin"], 1000 - fee) << "the battle's fee is back; the unused session is still valid";
  // B paid for one session, and that battle was ended by the restart, so its balance is whole
  // again.
  EXPECT_EQ(Config(b2)["coin"], 1000);
  // The fee of this session has been returned, so it must not open another battle; the server
  // refuses it with 9001.
  BattleClient late(fixture.port(), ca->session());
  const auto refused = late.Next("businessError");
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["code"], 9001);
  BattleClient waiting(fixture.port(), unused);
  // The 300 ms only need to show that no refusal arrives. They are shorter than the 2 s wait for
  // an opponent, so no robot battle begins meanwhile.
  EXPECT_FALSE(waiting.Next("businessError", 300ms)) << "an unused session survives a restart";
}

}  // namespace
}  // namespace pellumo::server::test
