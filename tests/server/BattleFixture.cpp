/*
 * Sets up quick battles and plays one seat of them over a real Socket.IO connection. A test gets a
 * session id from MatchSession and hands it to a BattleClient, which connects in its constructor
 * and stores each listened-for event in arrival order. Nothing arrives by itself: events are
 * delivered while Next or CountAfter polls the client, so a client that is not polled neither sees
 * events nor sends its "matching".
 */
#include "BattleFixture.h"

namespace pellumo::server::test {

GameConfig BattleConfig() {
  GameConfig config = TestConfig();
  auto& b = config.battle;
  // At 40 ms a second, the 10 seconds of a question pass in 400 ms.
  b.second_ms = 40;
  // Answers sent on a question's arrival come in before it opens (all 10 seconds left), even on a
  // slow machine; a question that both seats answer at once closes at once all the same.
  b.intro_ms = 1000;
  b.answer_grace_ms = 150;
  b.match_wait_ms = 2000;  // time for two test clients to be seated together; robot tests lower it
  b.first_ready_wait_ms = 3000;
  b.ready_wait_ms = 1500;
  b.room_linger_ms = 3000;
  b.recovery_seconds = 10;
  b.max_events_per_second = 100;
  auto& a = config.ad_config;
  a.battle_max_question_num = 3;
  a.battle_double_score_min = 2;
  a.battle_answer_second = 10;
  return config;
}

std::string MatchSession(Player& player, int scene) {
  const Answer answer = player.Call(CmdEnum::BATTLE_MATCH, {{"scene", scene}});
  // A refusal is reported but does not stop the test, and the caller then gets an empty id.
  EXPECT_EQ(answer.code(), 0) << answer.json.dump();
  return answer.code() == 0 ? answer.data().at("session_id").get<std::string>() : std::string();
}

namespace {

engine::net::SocketIoClientOptions Options(unsigned short port, std::chrono::milliseconds delay) {
  engine::net::SocketIoClientOptions o;
  o.url = "http://127.0.0.1:" + std::to_string(port);
  o.reconnectionDelay = delay;
  o.connectTimeout = 3s;
  return o;
}

}  // namespace

BattleClient::BattleClient(unsigned short port, std::string session, bool matchOnOpen,
                           std::chrono::milliseconds reconnectionDelay)
    : BattleClient(Options(port, reconnectionDelay), std::move(session), matchOnOpen) {}

BattleClient::BattleClient(engine::net::SocketIoClientOptions options, std::string session, bool matchOnOpen)
    : client_(std::move(options)), session_(std::move(session)), matchOnOpen_(matchOnOpen) {
  for (const char* name : {"open", "error", "close", wire::kEventMatchOver, wire::kEventQuestion,
                           wire::kEventAnswerResult, wire::kEventBattleResult, wire::kEventBusinessError}) {
    // The handlers are registered before Connect so that the first "open" is not missed. They hold
    // `this`, so the client must stay where it was built. "matching" goes out on the first "open"
    // alone; a reconnection that recovers its session must not ask again.
    client_.On(name, [this, event = std::string(name)](const wire::Json& payload) {
      if (event == wire::kEventMatchOver) room_ = payload.value("room_id", "");
      if (event == "open" && matchOnOpen_ && !opened_) Match();
      if (event == "open") opened_ = true;
      seen_.emplace_back(event, payload);
    });
  }
  client_.Connect();
}

// The count of events already returned is kept per name, so waiting for one name does not use up
// another. After one "answerResult" was returned, the next call skips the first stored one and
// takes the second. The store is searched before the clock is checked, so an event already there
// is found even with a zero timeout.
std::optional<wire::Json> BattleClient::Next(const std::string& name, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int skip = returned_[name];
    for (const auto& [event, payload] : seen_) {
      if (event != name) continue;
      if (skip-- > 0) continue;
      ++returned_[name];
      return payload;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return std::nullopt;
    client_.PollFor(std::chrono::duration_cast<std::chrono::milliseconds>(std::min(deadline - now, std::chrono::steady_clock::duration(20ms))));
  }
}

int BattleClient::CountAfter(const std::string& name, std::chrono::milliseconds window) {
  // Polls for the whole window even when events come early, and the total includes those Next has
  // already returned.
  const auto deadline = std::chrono::steady_clock::now() + window;
  while (std::chrono::steady_clock::now() < deadline) client_.PollFor(10ms);
  int n = 0;
  for (const auto& [event, payload] : seen_)
    if (event == name) ++n;
  return n;
}

void BattleClient::Match() { client_.Emit(wire::kEventMatching, {{"session_id", session_}, {"version_code", 6}}); }

void BattleClient::Ready(int index) {
  client_.Emit(wire::kEventReady, {{"session_id", session_}, {"room_id", room_}, {"current_topic_index", index}});
}

void BattleClient::Answer(int questionId, int value, int type, const std::string& asSession) {
  client_.Emit(wire::kEventAnswer, {{"session_id", asSession.empty() ? session_ : asSession},
                                    {"room_id", room_},
                                    {"question_id", questionId},
                                    {"choice_type", type},
                                    {"choice_value", std::to_string(value)}});
}

void BattleClient::Abandon() { client_.Emit(wire::kEventAbandon, {{"session_id", session_}, {"room_id", room_}}); }

wire::Json Opponent(const wire::Json& matchOver, const std::string& own) {
  for (const auto& seat : matchOver.at("room_info"))
    if (seat.at("session_id") != own) return seat;
  // Becomes a JSON null when no other seat is found, which callers can test with is_object().
  return nullptr;
}

}  // namespace pellumo::server::test
