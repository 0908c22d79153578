/*
 * Runs the whole game client headless against local servers, with the test playing the battle
 * server's part. Boot brings up the servers and the client, Match and Seat lead it into a room,
 * and Ask and Result then play the questions; they must be called in that order, as later steps
 * use the session id that Match stores. Each wait runs the client's loop through the driver until
 * a condition holds, so the client moves on only while a test drives it.
 */
#include "BattleClientFixture.h"

#include <fstream>

#include "core/panels/ModuleManager.h"
#include "core/widgets/ChoiceItem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "modes/battle/BattleController.h"
#include "modes/battle/BattlePanel.h"
#include "modes/battle/SocketManager.h"
#include "tests/support/TestServer.h"

namespace battletest {

using pellumo::ModuleManager;
using pellumo::ModuleType;

// The client quits first, while the servers it talks to still exist. The relay goes before the
// battle server it forwards to.
void BattleClientFixture::TearDown() {
  client_.Quit();
  server_.reset();
  relay_.reset();
  battle_.reset();
}

void BattleClientFixture::Boot(const nlohmann::json& ad, SocketRoute socket, const nlohmann::json& extra) {
  battle_ = std::make_unique<ScriptedBattleServer>(socket.recovery);
  std::string url = battle_->url();
  if (socket.viaRelay) {
    // The relay sits between client and battle server, so the client must be given the relay's
    // port instead.
    relay_ = std::make_unique<testsupport::TcpRelay>(battle_->port());
    url = "http://127.0.0.1:" + std::to_string(relay_->port());
  }
  nlohmann::json rules = extra;
  rules["ad_config"]["socket_url"] = url;
  // Merged after the URL is set, so `ad` can override it; a null in a merge patch removes the key.
  rules["ad_config"].merge_patch(ad);
  std::string error;
  server_ = testsupport::StartTestServer(dir_.Path(), dir_ / "rules.json", rules, &error);
  ASSERT_TRUE(server_) << error;
  pellumo::GameApp::Options o;
  o.headless = true;
  o.dataDir = dir_.Path();
  o.serverUrl = server_->url();
  o.showFirstScreen = false;
  auto booted = client_.Boot(o);
  ASSERT_TRUE(booted) << booted.error().message;
  // Set before Start, so that connections made later wait only 200 ms before trying again.
  pellumo::SocketManager::options().reconnectionDelay = std::chrono::milliseconds(200);
  auto started = client_.Start();
  ASSERT_TRUE(started) << started.error().message;
  driver_ = &client_.driver();
  http().RequestCommonConfig();
  // The config requests follow one another, so the last result must be there and nothing may still
  // be in flight.
  WaitFor([this] { return http().SignConfigData() != nullptr && http().InFlight() == 0; }, "the server chain");
  ASSERT_NE(http().AdBannerConfig(), nullptr);
  ModuleManager::Instance().Show(ModuleType::MainPanel);
  driver_->RunSeconds(0.5f);
}

void BattleClientFixture::Match() {
  pellumo::BattleController::Instance().StartMatch(0);
  WaitSent("matching", 1);
  // Kept because Seat and Result must name the player by the same id the client uses.
  sid_ = pellumo::BattleController::Instance().GetMySid();
  ASSERT_FALSE(sid_.empty());
  EXPECT_TRUE(Shown(ModuleType::BattleMatchPanel));
}

// Level 0 seats a human opponent, "Sam"; any other value seats "Robot Pip" and is sent on as
// is_robot.
void BattleClientFixture::Seat(int robotLevel) {
  Json match = {{"room_id", kRoom},
                {"room_info", Json::array({{{"session_id", kOpponent}, {"name", robotLevel ? "Robot Pip" : "Sam"},
                                            {"dan", {{"dan", 2}, {"star", 3}}}, {"avatar", robotLevel ? "robot_1" : ""},
                                            {"is_robot", robotLevel}},
                                           {{"session_id", sid_}, {"name", "Me"}, {"dan", {{"dan", 1}, {"star", 1}}},
                                            {"avatar", ""}, {"is_robot", 0}}})}};
  battle_->Send("matchOver", match);
  WaitFor([this] { return Shown(ModuleType::BattleReadyPanel); }, "the ready screen");
  WaitSent("readyToGo", 1);
}

// `answer` is one of the choice values 1 to 4, and index 2 gives question id 102. With waitOpen
// false it returns once the client has the question, possibly before answers are allowed.
pellumo::wire::QuizTopic BattleClientFixture::Ask(int index, int difficulty, int answer, bool waitOpen) {
  pellumo::wire::QuizTopic q;
  q.question_id = 100 + index;
  q.difficulty = difficulty;
  q.question_type = 1;
  q.desc = "Question " + std::to_string(index);
  for (int v = 1; v <= 4; ++v) q.list.push_back({v, "Choice " + std::to_string(v)});
  q.answer = answer;
  battle_->Send("sendQuestion", pellumo::wire::ToJson(pellumo::wire::TopicInfo{index, q}));
  WaitFor([index] { return pellumo::BattleController::Instance().topicInfo.current_topic_index == index; }, "the question");
  if (waitOpen) WaitFor([this] { return Battle()->allowQuiz; }, "the answers to open");
  return q;
}

void BattleClientFixture::Result(bool self, int scores, int choice, int end, int add) {
  battle_->Send("answerResult", pellumo::wire::ToJson(pellumo::wire::GetResult{self ? sid_ : kOpponent, scores, choice, end, add}));
}

void BattleClientFixture::WaitFor(const std::function<bool()>& done, const char* what, double realSeconds) {
  ASSERT_TRUE(driver_->RunUntil(done, realSeconds)) << "waited in vain for " << what;
}

// Counts all such events the battle server has received so far, so waiting for a second one needs
// n = 2.
void BattleClientFixture::WaitSent(const std::string& event, int n, double realSeconds) {
  ASSERT_TRUE(driver_->RunUntil([&] { return battle_->Count(event) >= n; }, realSeconds))
      << "the client sent " << battle_->Count(event) << " \"" << event << "\", not " << n;
}

void BattleClientFixture::Tap(const std::string& path) {
  auto tapped = driver_->Tap(path);
  ASSERT_TRUE(tapped) << tapped.error().message;
}

bool BattleClientFixture::Shown(ModuleType type) const { return ModuleManager::Instance().ModuleIsShow(type); }

// Searches by value, so a test need not know where a choice is shown; the result is empty if no
// button holds it.
std::string BattleClientFixture::ChoicePath(int value) const {
  for (int i = 0; i < 4; ++i)
    if (Battle()->choice(i)->value == value) return std::string(kBattle) + "/Choices/Items/Choice" + std::to_string(i);
  return "";
}

double BattleClientFixture::Now() const { return engine::Engine::Get().time().unscaledTime; }

pellumo::BattlePanel* BattleClientFixture::Battle() const {
  return ModuleManager::Instance().Get<pellumo::BattlePanel>(ModuleType::BattlePanel);
}

}  // namespace battletest
