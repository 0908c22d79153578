// Battles through the real server with the reference Node.js client (tests/interop/ref_client.js):
// over WebSocket and over long-polling (both through the game API's port), a drop that the
// reference client recovers, and a robot battle with a spoofed answer.
#include "BattleFixture.h"
#include "tests/support/PeerProcess.h"

namespace pellumo::server::test {
namespace {

// One seat played by a reference client process.
class NodeSeat {
 public:
  // Starts the client process but only stores the session; nothing is sent for it until Match().
  // The 100 ms reconnection delay lets a dropped client return well within the 5 s default
  // timeout.
  NodeSeat(unsigned short port, std::string session, const std::string& transports = "websocket")
      : peer_(interop::PeerProcess::Node("ref_client.js", {"http://127.0.0.1:" + std::to_string(port),
                                                             "--reconnection-delay", "100", "--transports", transports})),
        session_(std::move(session)) {}

  const std::string& session() const { return session_; }
  // Empty until Next("matchOver") has returned.
  const std::string& room() const { return room_; }

  // The next line with `key` (such as "connect") not returned before.
  std::optional<Json> NextKey(const std::string& key, std::chrono::milliseconds timeout = 5s) {
    // The key doubles as the counter name in returned_, a map shared with events, so a key and an
    // event of the same name would skip each other's lines.
    return NextMatching(key, [&](const Json& line) { return line.contains(key); }, timeout);
  }
  // The first argument of the next `event` not returned before.
  std::optional<Json> Next(const std::string& event, std::chrono::milliseconds timeout = 5s) {
    // Lines without an "event" field read as an empty string and so never match an event name.
    auto line = NextMatching(event, [&](const Json& l) { return l.value("event", "") == event; }, timeout);
    if (!line) return std::nullopt;
    Json payload = (*line)["args"][0];
    // Ready() and Answer() send this id, so a test has to read matchOver through Next() before
    // calling either.
    if (event == "matchOver") room_ = payload["room_id"];
    return payload;
  }

  void Emit(const std::string& event, const Json& payload) {
    peer_.Send(Json{{"emit", event}, {"args", Json::array({payload})}});
  }
  void Match() { Emit("matching", {{"session_id", session_}, {"version_code", 6}}); }
  void Ready(int index) { Emit("readyToGo", {{"session_id", session_}, {"room_id", room_}, {"current_topic_index", index}}); }
  // `as` replaces the session id for a spoofed answer; left empty, the seat answers for itself.
  void Answer(int question, int value, const std::string& as = "") {
    Emit("answerQuestion", {{"session_id", as.empty() ? session_ : as}, {"room_id", room_}, {"question_id", question},
                            {"choice_type", 0}, {"choice_value", std::to_string(value)}});
  }
  void DropTransport() { peer_.Send(Json{{"dropTransport", true}}); }

 private:
  std::optional<Json> NextMatching(const std::string& name, const std::function<bool(const Json&)>& match,
                                   std::chrono::milliseconds timeout) {
    // One deadline covers the whole search, so unrelated lines that keep arriving cannot extend
    // the timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // The history is scanned from its start each time, passing over the matches already handed
      // out. After two answerResult lines skip is 2, so the third match is returned. Events can
      // thus be read in a different order from their arrival without losing one.
      int skip = returned_[name];
      for (const auto& line : peer_.History()) {
        // `match` is tested first so that only matching lines use up skip.
        if (!match(line) || skip-- > 0) continue;
        ++returned_[name];
        return line;
      }
      const auto now = std::chrono::steady_clock::now();
      // Comes after the scan, so a line that has already arrived is found even with no time left.
      if (now >= deadline) return std::nullopt;
      // Only waits for more output; the line itself is picked up from the history by the next
      // scan.
      peer_.Next(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
    }
  }

  interop::PeerProcess peer_;
  std::string session_;
  std::string room_;
  std::map<std::string, int> returned_;
};

class BattleInterop : public BackendTest {};
INSTANTIATE_BACKENDS(BattleInterop);

TEST_P(BattleInterop, ReferenceClientsPlayAWholeBattleOverWebSocketAndLongPolling) {
  ServerFixture fixture(BattleConfig());
  const GameConfig& c = fixture.server().config();
  Player a(fixture);
  Player b(fixture);
  NodeSeat na(fixture.port(), MatchSession(a));
  // One seat per transport in the same room, so each event must reach a WebSocket and a
  // long-polling client alike.
  NodeSeat nb(fixture.port(), MatchSession(b), "polling");
  ASSERT_TRUE(na.NextKey("connect") && nb.NextKey("connect", 10s));
  na.Match();
  nb.Match();
  const auto ma = na.Next("matchOver");
  const auto mb = nb.Next("matchOver");
  ASSERT_TRUE(ma && mb);
  EXPECT_EQ((*ma)["room_id"], (*mb)["room_id"]);

  for (int k = 1; k <= c.ad_config.battle_max_question_num; ++k) {
    na.Ready(k - 1);
    nb.Ready(k - 1);
    const auto qa = na.Next("sendQuestion");
    const auto qb = nb.Next("sendQuestion");
    ASSERT_TRUE(qa && qb) << "question " << k;
    EXPECT_EQ((*qa)["current_topic_index"], k);
    const Json& q = (*qa)["question"];
    na.Answer(q["question_id"], q["answer"]);
    // Always a wrong choice from 1 to 4, so A wins every question and the result is certain.
    nb.Answer(q["question_id"], q["answer"].get<int>() % 4 + 1);
    for (auto* seat : {&na, &nb}) {
      const auto first = seat->Next("answerResult");
      const auto second = seat->Next("answerResult");
      ASSERT_TRUE(first && second);
      // Of the two results a seat gets, one has end 0 and the other end 1, hence a sum of 1.
      EXPECT_EQ((*first)["end"].get<int>() + (*second)["end"].get<int>(), 1) << "one result closes the question";
    }
  }
  // Ready with the full question count follows the last question and brings battleResult instead
  // of another question.
  na.Ready(c.ad_config.battle_max_question_num);
  nb.Ready(c.ad_config.battle_max_question_num);
  const auto ra = na.Next("battleResult");
  const auto rb = nb.Next("battleResult");
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ((*ra)["session_id"], na.session());
  EXPECT_EQ((*ra)["is_win"], 1);
  EXPECT_EQ((*ra)["dan"], (Json{{"dan", 1}, {"star", 2}}));
  EXPECT_EQ((*rb)["is_win"], 0);
  // Both sessions were made without a gold scene, so the loser gets the coins of a free match.
  EXPECT_EQ((*rb)["add_coin"], c.battle.free_lose_coin);
}

TEST_P(BattleInterop, AReferenceClientRecoversADropMidQuestion) {
  ServerFixture fixture(BattleConfig());
  Player a(fixture);
  Player b(fixture);
  NodeSeat na(fixture.port(), MatchSession(a));
  BattleClient cb(fixture.port(), MatchSession(b));
  const auto connected = na.NextKey("connect");
  ASSERT_TRUE(connected && cb.Next("open"));
  na.Match();
  ASSERT_TRUE(na.Next("matchOver") && cb.Next("matchOver"));
  na.Ready(0);
  cb.Ready(0);
  const auto q = na.Next("sendQuestion");
  ASSERT_TRUE(q && cb.Next("sendQuestion"));
  const Json& question = (*q)["question"];

  // B answers only after the drop is requested, and its result is awaited before A's return is
  // read, so the answer falls into A's absence.
  na.DropTransport();
  cb.Answer(question["question_id"], question["answer"]);
  ASSERT_TRUE(cb.Next("answerResult"));
  const auto again = na.NextKey("connect");
  ASSERT_TRUE(again);
  // Recovery means the old connection goes on: the flag is set and the id equals the first one. A
  // does not send Match() again and still holds its seat.
  EXPECT_TRUE((*again)["recovered"].get<bool>());
  EXPECT_EQ((*again)["connect"], (*connected)["connect"]);
  const auto missed = na.Next("answerResult");
  ASSERT_TRUE(missed) << "the opponent's answer during the drop is replayed";
  // A has not answered yet, so B's result leaves the question open; A's own answer then closes it.
  EXPECT_EQ((*missed)["end"], 0);
  na.Answer(question["question_id"], question["answer"]);
  const auto closed = na.Next("answerResult");
  ASSERT_TRUE(closed);
  EXPECT_EQ((*closed)["session_id"], na.session());
  EXPECT_EQ((*closed)["end"], 1);
}

TEST_P(BattleInterop, AReferenceClientAgainstTheRobotCannotAnswerForOthers) {
  GameConfig config = BattleConfig();
  // B gets a session but never connects, so A is alone and is given a robot once this wait is
  // over.
  config.battle.match_wait_ms = 200;
  ServerFixture fixture(config);
  Player a(fixture);
  Player b(fixture);
  NodeSeat na(fixture.port(), MatchSession(a));
  ASSERT_TRUE(na.NextKey("connect"));
  na.Match();
  const auto match = na.Next("matchOver", 3s);
  ASSERT_TRUE(match);
  const Json robot = Opponent(*match, na.session());
  EXPECT_GE(robot["is_robot"].get<int>(), 1);

  na.Ready(0);
  const auto q = na.Next("sendQuestion");
  ASSERT_TRUE(q);
  const int id = (*q)["question"]["question_id"];
  // Both answers go out before any reply is read. A single businessError must follow, which shows
  // that the robot answer was let through and only the one with B's session refused.
  na.Answer(id, 1, robot["session_id"]);  // the client's robot answer: accepted, unused
  na.Answer(id, 1, MatchSession(b));      // someone else's session: refused
  const auto refused = na.Next("businessError");
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["code"], 9001);
  EXPECT_FALSE(na.Next("businessError", 200ms)) << "only the spoof was refused";
  na.Answer(id, -1);
  // The robot's own answer, drawn by the server, comes whatever the client sent for it.
  bool robotAnswered = false;
  // A's result and the robot's may come in either order, so both are read and either may be the
  // robot's.
  for (int i = 0; i < 2; ++i) {
    const auto result = na.Next("answerResult", 3s);
    ASSERT_TRUE(result);
    robotAnswered = robotAnswered || (*result)["session_id"] == robot["session_id"];
  }
  EXPECT_TRUE(robotAnswered);
}

}  // namespace
}  // namespace pellumo::server::test
