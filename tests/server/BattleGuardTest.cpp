// What the battle server refuses: spoofed events (another player's answer, a robot answer from
// outside the robot's room, an event for another room), unknown, used and expired sessions,
// BATTLE_MATCH without the means to pay, and sockets past their limits.
#include "BattleFixture.h"

#include <set>
#include <thread>

namespace pellumo::server::test {
namespace {

// Asks the server anew on each call, so the coin and prop values compared below are its state at
// that moment.
Json Config(Player& player) { return player.Call(CmdEnum::CONFIG, {{"device_id", ""}, {"platform", 1}}).data(); }

// Takes the session and the room separately, so a case can pair ids that do not belong together.
// The choice goes out as a string; the same choice sent as a number is expected to fail with 9004.
Json AnswerPayload(const std::string& session, const std::string& room, int question, const std::string& value) {
  return {{"session_id", session}, {"room_id", room}, {"question_id", question}, {"choice_type", 0}, {"choice_value", value}};
}

class BattleGuard : public BackendTest {};
INSTANTIATE_BACKENDS(BattleGuard);

TEST_P(BattleGuard, SpoofedEventsAreRefusedAndChangeNothing) {
  GameConfig config = BattleConfig();
  // C needs a robot, so the wait has to run out well inside the 4 s allowed for its matchOver, yet
  // leave A and B time to find each other.
  config.battle.match_wait_ms = 500;
  config.battle.second_ms = 200;  // 2 s per question: nothing times out while the cases run
  // Each range is pinned to 20 so that the robot's own answer stays away while the cases run; it
  // would spoil the zero count of answerResult on C's socket.
  config.ad_config.robot_think_time = {{{{{20, 20}}, {{20, 20}}}}, {{{{20, 20}}, {{20, 20}}}}, {{{{20, 20}}, {{20, 20}}}}};
  ServerFixture fixture(config);
  Player a(fixture);
  Player b(fixture);
  Player c(fixture);
  // Room 1: A and B. Room 2: C and a robot (C waits alone until the robot is seated).
  BattleClient ca(fixture.port(), MatchSession(a));
  BattleClient cb(fixture.port(), MatchSession(b));
  ASSERT_TRUE(ca.Next("open") && cb.Next("open"));
  const auto m1 = ca.Next("matchOver");
  ASSERT_TRUE(m1 && cb.Next("matchOver"));
  // C connects only after A and B have their room, otherwise it could be paired with one of them
  // instead of a robot.
  BattleClient cc(fixture.port(), MatchSession(c));
  const auto m2 = cc.Next("matchOver", 4s);
  ASSERT_TRUE(m2);
  const Json robot = Opponent(*m2, cc.session());
  ASSERT_EQ(robot["is_robot"], 1);
  // The id that A's matchOver gave for B. The cases try both this one and cb.session(), since
  // neither may let A answer in B's place.
  const std::string bPublic = Opponent(*m1, ca.session())["session_id"];

  ca.Ready(0);
  cb.Ready(0);
  cc.Ready(0);
  const auto q1 = ca.Next("sendQuestion");
  const auto q2 = cc.Next("sendQuestion");
  ASSERT_TRUE(q1 && q2 && cb.Next("sendQuestion"));
  const int id1 = (*q1)["question"]["question_id"];
  const int id2 = (*q2)["question"]["question_id"];
  const std::string right1 = std::to_string((*q1)["question"]["answer"].get<int>());
  const std::string room1 = ca.room();
  const std::string room2 = cc.room();

  // One event sent from A's socket and the error code it must bring; `what` names the case when an
  // expectation fails.
  struct Case {
    const char* what;
    const char* event;
    Json payload;
    int code;
  };
  // Each payload is wrong only in the point it names, so the code tells which check refused it:
  // 9001 for a session this socket may not act for, 9062 for the wrong room or question, 9004 for
  // a bad choice. The robot case, for instance, carries the room and question that are current for
  // that robot.
  const Case cases[] = {
      {"an answer for the opponent, by the id A was shown", "answerQuestion", AnswerPayload(bPublic, room1, id1, right1), 9001},
      {"an answer for the opponent, by its real session id", "answerQuestion", AnswerPayload(cb.session(), room1, id1, right1), 9001},
      {"a robot answer for another room's robot", "answerQuestion", AnswerPayload(robot["session_id"], room2, id2, "1"), 9001},
      {"an answer into another room", "answerQuestion", AnswerPayload(ca.session(), room2, id2, "1"), 9062},
      {"a ready step for another room", "readyToGo", Json{{"session_id", ca.session()}, {"room_id", room2}, {"current_topic_index", 1}}, 9062},
      {"abandoning another room", "abandonBattle", Json{{"session_id", ca.session()}, {"room_id", room2}}, 9062},
      {"an answer to another question", "answerQuestion", AnswerPayload(ca.session(), room1, id1 + 100, right1), 9062},
      {"a choice that does not exist", "answerQuestion", AnswerPayload(ca.session(), room1, id1, "9"), 9004},
      {"a choice sent as a number", "answerQuestion", Json{{"session_id", ca.session()}, {"room_id", room1}, {"question_id", id1}, {"choice_type", 0}, {"choice_value", 1}}, 9004},
  };
  // Every refusal is awaited before the next case is sent, so a missing one is reported under its
  // own name and codes cannot shift to a neighbouring case.
  for (const auto& spoof : cases) {
    ca.Emit(spoof.event, spoof.payload);
    const auto refused = ca.Next("businessError");
    ASSERT_TRUE(refused) << spoof.what;
    EXPECT_EQ((*refused)["code"], spoof.code) << spoof.what;
    EXPECT_TRUE((*refused)["err"].is_string());
  }
  // The 100 ms gives a stray event time to arrive; the two counts after it can then look at once.
  EXPECT_EQ(cb.CountAfter("answerResult", 100ms), 0) << "nothing reached room 1";
  EXPECT_EQ(cc.CountAfter("answerResult", 0ms), 0) << "nothing reached room 2";
  EXPECT_EQ(cc.CountAfter("battleResult", 0ms), 0);

  // After all that, A and B still answer question 1 normally, once each.
  ca.Answer(id1, std::stoi(right1));
  const auto own = ca.Next("answerResult");
  ASSERT_TRUE(own);
  EXPECT_EQ((*own)["session_id"], ca.session());
  EXPECT_GT((*own)["add_scores"].get<int>(), 0);
  // B has not answered yet, so the question is still open and the 9062 comes from A's repeat, not
  // from a finished question.
  ca.Answer(id1, std::stoi(right1));
  const auto twice = ca.Next("businessError");
  ASSERT_TRUE(twice);
  EXPECT_EQ((*twice)["code"], 9062) << "an answer counts once";
  // B sees A's first answer and nothing for the repeat, so the refused one was not broadcast
  // either.
  EXPECT_EQ(cb.CountAfter("answerResult", 100ms), 1);
}

TEST_P(BattleGuard, TheLanternAidIsPaidAndRefusedWithoutLanterns) {
  ServerFixture fixture(BattleConfig());
  const int lanterns = fixture.server().config().player.start_prop;  // 5: one aid of 3
  Player a(fixture);
  Player b(fixture);
  BattleClient ca(fixture.port(), MatchSession(a));
  BattleClient cb(fixture.port(), MatchSession(b));
  ASSERT_TRUE(ca.Next("open") && cb.Next("open"));
  ASSERT_TRUE(ca.Next("matchOver") && cb.Next("matchOver"));
  // Two rounds with 5 lanterns: the first aid leaves 5 - 3 = 2, which cannot pay for the second.
  for (int k = 1; k <= 2; ++k) {
    // The index is the number of questions already finished, so 0 asks for the first one.
    ca.Ready(k - 1);
    cb.Ready(k - 1);
    const auto q = ca.Next("sendQuestion");
    ASSERT_TRUE(q && cb.Next("sendQuestion"));
    const Json& question = (*q)["question"];
    // Gives another choice from 1 to 4 whatever the answer is: 1 becomes 2, and 4 wraps round to
    // 1.
    const int wrong = question["answer"].get<int>() % 4 + 1;
    // The last argument asks for the aid. The choice sent with it is wrong on purpose, so a right
    // choice in the result can only come from the aid.
    ca.Answer(question["question_id"], wrong, 1);
    if (k == 1) {
      const auto bought = ca.Next("answerResult");
      ASSERT_TRUE(bought);
      EXPECT_EQ((*bought)["choice_value"], question["answer"]) << "the aid answers right";
      EXPECT_EQ(Config(a)["prop"], lanterns - 3);
    } else {
      const auto refused = ca.Next("businessError");
      ASSERT_TRUE(refused);
      EXPECT_EQ((*refused)["code"], 9103);
      EXPECT_EQ(Config(a)["prop"], lanterns - 3);
      ca.Answer(question["question_id"], wrong);  // the question is still A's to answer
      ASSERT_TRUE(ca.Next("answerResult"));
    }
    // B's answer completes the question. Each socket receives both results; A has read one
    // already, so B reads two and A one more. A result left unread would be taken for one of the
    // next round.
    cb.Answer(question["question_id"], -1);
    ASSERT_TRUE(cb.Next("answerResult") && cb.Next("answerResult"));
    ASSERT_TRUE(ca.Next("answerResult"));
  }
}

TEST_P(BattleGuard, SessionsAreSingleUseAndExpire) {
  GameConfig config = BattleConfig();
  config.player.start_coin = 1000;
  // No linger, so the finished battle at the end of this test is gone before its id is tried
  // again.
  config.battle.room_linger_ms = 0;
  config.battle.match_wait_ms = 100;
  ServerFixture fixture(config);
  const auto& scene = config.ad_config.gold_scenes[1];
  Player a(fixture);

  struct Case {
    const char* what;
    std::string session;
  };
  const Case unknown[] = {{"an unknown id", std::string(48, 'a')}, {"a made-up short id", "x"}};
  for (const auto& c : unknown) {
    BattleClient client(fixture.port(), c.session);
    const auto refused = client.Next("businessError");
    ASSERT_TRUE(refused) << c.what;
    EXPECT_EQ((*refused)["code"], 9001);
    EXPECT_TRUE(client.Next("close")) << c.what << ": the socket is disconnected";
  }

  // A room event from a socket that never matched, with an unknown id: refused and disconnected.
  {
    // With `false` the client does not ask for a match by itself, which makes readyToGo the first
    // event the server gets from this socket.
    BattleClient stranger(fixture.port(), "", false);
    ASSERT_TRUE(stranger.Next("open"));
    stranger.Emit("readyToGo", {{"session_id", std::string(48, 'b')}, {"room_id", "r"}, {"current_topic_index", 0}});
    ASSERT_TRUE(stranger.Next("businessError"));
    EXPECT_TRUE(stranger.Next("close"));
  }

  // Unused past its lifetime: refused, and the fee goes back.
  const std::string expiring = MatchSession(a, scene.scene_type);
  // The fee is taken when the session is issued, before any socket uses it, which is why an unused
  // session has something to give back.
  EXPECT_EQ(Config(a)["coin"], 1000 - scene.gold);
  // Moves the server's time instead of sleeping. Advancing by exactly the lifetime must already be
  // enough to expire the session.
  fixture.Advance(config.battle.session_ttl_seconds);
  BattleClient late(fixture.port(), expiring);
  const auto expired = late.Next("businessError");
  ASSERT_TRUE(expired);
  EXPECT_EQ((*expired)["code"], 9001);
  EXPECT_EQ(Config(a)["coin"], 1000);

  // An expired session that nobody tries to use is refunded by the server's sweep.
  const std::string forgotten = MatchSession(a, scene.scene_type);
  EXPECT_EQ(Config(a)["coin"], 1000 - scene.gold);
  fixture.Advance(config.battle.session_ttl_seconds);
  // The sweep runs on its own schedule, so the balance is polled for up to 40 x 100 ms = 4 s; the
  // expectation after the loop reports a refund that never came.
  for (int i = 0; i < 40 && Config(a)["coin"] != 1000; ++i) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Config(a)["coin"], 1000);

  // Used: once its battle is over and gone, the id seats nobody again.
  const std::string used = MatchSession(a);
  {
    // Nobody else is waiting, so the opponent is a robot. Abandoning ends the battle without
    // playing its questions.
    BattleClient first(fixture.port(), used);
    ASSERT_TRUE(first.Next("matchOver", 4s));
    first.Abandon();
    ASSERT_TRUE(first.Next("battleResult"));
  }
  std::this_thread::sleep_for(100ms);  // the finished room is reaped (linger 0)
  BattleClient second(fixture.port(), used);
  const auto reused = second.Next("businessError");
  ASSERT_TRUE(reused);
  EXPECT_EQ((*reused)["code"], 9001);
}

TEST_P(BattleGuard, BattleMatchChargesAFreeMatchOrAGoldScene) {
  GameConfig config = BattleConfig();
  config.ad_config.ad_free_match.reward_count = 2;
  // Pays for one entry to gold_scenes[0] and leaves 1 coin. The cases also need gold_scenes[1] to
  // cost more than this sum.
  config.player.start_coin = config.ad_config.gold_scenes[0].gold + 1;
  ServerFixture fixture(config);
  Player a(fixture);
  const auto& gold = config.ad_config.gold_scenes;
  // The rows run in order on one player, so coinAfter and freeLeft carry on from row to row; a
  // refused row repeats the values before it. Inserting or moving a row changes what the later
  // ones must expect.
  struct Case {
    int scene;
    int code;
    int coinAfter;
    int freeLeft;
  };
  const int start = config.player.start_coin;
  // Scene 0 spends a free match and no coins: 2 left become 1, then 0, and the third try gets
  // 9107.
  const Case cases[] = {
      {0, 0, start, 1},
      {0, 0, start, 0},
      {0, 9107, start, 0},                                // no free match left today
      {gold[1].scene_type, 9102, start, 0},              // too few coins
      {gold[0].scene_type, 0, start - gold[0].gold, 0},
      {gold[0].scene_type, 9102, start - gold[0].gold, 0},
      {99, 9004, start - gold[0].gold, 0},               // no such scene
      {-1, 9004, start - gold[0].gold, 0},
  };
  std::set<std::string> sessions;
  for (const auto& c : cases) {
    const Answer answer = a.Call(CmdEnum::BATTLE_MATCH, {{"scene", c.scene}});
    EXPECT_EQ(answer.code(), c.code) << "scene " << c.scene << ": " << answer.json.dump();
    if (answer.code() == 0) {
      EXPECT_EQ(Keys(answer.data()), (std::vector<std::string>{"coin", "session_id"}));
      EXPECT_EQ(answer.data()["coin"], c.coinAfter);
      const std::string id = answer.data()["session_id"];
      EXPECT_GE(id.size(), 32u) << "at least 128 random bits";
      EXPECT_TRUE(sessions.insert(id).second);
    }
    // Checked after refusals too, through a separate call, so a charge made despite an error would
    // show.
    EXPECT_EQ(Config(a)["coin"], c.coinAfter);
    const Json ad = a.Call(CmdEnum::AD_CONFIG, {{"module_id", 4}, {"pkg_ver", 6}, {"file_version", 0}}).data();
    EXPECT_EQ(ad["app_config"]["ad_free_match"]["reward_count"], c.freeLeft);
  }
  // A string must not be converted to scene 0: with no free match left, that would give 9107
  // instead of 9004.
  EXPECT_EQ(a.Call(CmdEnum::BATTLE_MATCH, {{"scene", "0"}}).code(), 9004);
}

TEST_P(BattleGuard, SocketsPastTheirLimitsAreClosed) {
  GameConfig config = BattleConfig();
  config.battle.max_events_per_second = 10;
  config.battle.max_payload_bytes = 1024;
  ServerFixture fixture(config);
  Player a(fixture);

  BattleClient flooder(fixture.port(), MatchSession(a), true, 10s);
  ASSERT_TRUE(flooder.Next("open"));
  // Three times the limit of 10 a second. The room "r" is not this player's, so each event the
  // server handles brings a businessError, and counting those shows how many got through.
  for (int i = 0; i < 30; ++i) flooder.Emit("readyToGo", {{"session_id", flooder.session()}, {"room_id", "r"}, {"current_topic_index", 0}});
  // The server disconnects it; events already on the wire may make that an abrupt close.
  EXPECT_GT(flooder.CountAfter("close", 1s) + flooder.CountAfter("error", 0ms), 0) << "too many events: disconnected";
  const int answered = flooder.CountAfter("businessError", 0ms);
  EXPECT_LT(answered, 30);
  EXPECT_EQ(flooder.CountAfter("businessError", 100ms), answered) << "nothing more is answered";

  BattleClient big(fixture.port(), "", false, 10s);
  ASSERT_TRUE(big.Next("open"));
  // The padding alone is over 1024 bytes. Had the event been handled, its session "s" would have
  // brought a businessError, so the zero count below shows it was dropped unread.
  big.Emit("matching", {{"session_id", "s"}, {"version_code", 6}, {"pad", std::string(2000, 'x')}});
  EXPECT_TRUE(big.Next("error")) << "a message over max_payload_bytes closes the connection";
  EXPECT_EQ(big.CountAfter("businessError", 0ms), 0);

  LoopbackClient http("127.0.0.1", fixture.port());
  EXPECT_NE(http.Send("GET", "/metrics", {}, "").body.find("pellumo_battle_limit_closes_total 1"), std::string::npos);
}

}  // namespace
}  // namespace pellumo::server::test
