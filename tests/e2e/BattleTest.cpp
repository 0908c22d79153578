// Battles in the whole game: two players, each a whole game headless (one in this process, the
// other in a process of its own), battling through the real server; a player against the
// server's robot; the battle socket dropped for good and briefly. Every step goes through the
// screens, tap by tap.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/boot/GamesManager.h"
#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleManager.h"
#include "core/widgets/ChoiceItem.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/testing/TestDriver.h"
#include "host/desktop/DesktopAdService.h"
#include "host/desktop/RewardedVideoSimulator.h"
#include "modes/battle/BattleController.h"
#include "modes/battle/BattlePanel.h"
#include "modes/battle/BattleReadyPanel.h"
#include "modes/battle/BattleReadyPlayerComponent.h"
#include "modes/battle/BattleResultPanel.h"
#include "modes/battle/DanComponent.h"
#include "modes/battle/SocketManager.h"
#include "protocol/HttpManager.h"
#include "protocol/wire/KeyFile.h"
#include "server/EmbeddedServer.h"
#include "tests/support/BattlePlayer.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TcpRelay.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClient.h"
#include "tests/support/TestServer.h"

namespace {

using pellumo::BattleController;
using pellumo::HttpManager;
using pellumo::ModuleManager;
using pellumo::ModuleType;
using testsupport::BattlePlayer;
using Answer = testsupport::BattlePlayer::Answer;
using Json = nlohmann::json;  // the server's rules
using Line = interop::Json;   // what the second player prints
using namespace std::chrono_literals;

constexpr int kQuestions = 3;
constexpr int kDoubleFrom = 2;
constexpr int kAnswerSeconds = 5;

class BattleE2e : public ::testing::Test {
 protected:
  void TearDown() override {
    client_.Quit();
    server_.reset();
  }

  // The standalone server with short battles: three questions of five seconds, doubled from the
  // second. `battle` changes its battle settings; `socketUrl` points the clients' battle socket
  // elsewhere (a relay in front of this server).
  void StartServer(const Json& battle, const std::string& socketUrl = "", const Json& ad = Json::object()) {
    Json overrides = {{"battle", battle},
                      {"ad_config", {{"battle_max_question_num", kQuestions}, {"battle_double_score_min", kDoubleFrom},
                                     {"battle_answer_second", kAnswerSeconds}}}};
    overrides["ad_config"].merge_patch(ad);
    if (!socketUrl.empty()) overrides["ad_config"]["socket_url"] = socketUrl;
    std::filesystem::create_directories(dir_ / "server");
    std::string error;
    server_ = testsupport::StartTestServer(dir_ / "server", dir_ / "rules.json", overrides, &error);
    ASSERT_TRUE(server_) << error;
  }

  // Robots of every level that think one second, right or not.
  static Json QuickRobots() {
    const Json one = {{"robot_think_time_1", Json::array({{{"robot_think_time_2", {1, 1}}}, {{"robot_think_time_2", {1, 1}}}})}};
    return {{"robot_think_time", Json::array({one, one, one})}};
  }

  // A player's data directory: the server's keys and ads that play short and close by themselves.
  std::filesystem::path PlayerDir(const std::string& name) {
    const auto dir = dir_ / name;
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(dir_ / "server" / pellumo::wire::kKeyFileName, dir / pellumo::wire::kKeyFileName,
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "settings.json") << R"({"advertising": {
        "rewarded_simulator": {"init_seconds": 0.1, "load_seconds": 0.2, "video_seconds": 0.4, "auto_close_seconds": 0.2},
        "host_ads": {"load_seconds": 0.1, "countdown_seconds": 1, "auto_close_seconds": 0.2}}})";
    return dir;
  }

  // This process's player, on the hub.
  void LaunchPlayer(std::chrono::milliseconds reconnectionDelay = 5000ms) {
    client_.AddBusy([] {
      auto* e = engine::Engine::TryGet();
      auto* video = e ? e->FindSystem<pellumo::RewardedVideoSimulator>() : nullptr;
      if (video && (video->isLoading() || video->isPlaying())) return true;
      auto* ads = e ? e->FindSystem<pellumo::DesktopAdService>() : nullptr;
      return ads && !ads->fullScreenAd().empty();
    });
    pellumo::GameApp::Options o;
    o.headless = true;
    o.dataDir = PlayerDir("a");
    o.serverUrl = server_->url();
    auto booted = client_.Boot(o);
    ASSERT_TRUE(booted) << booted.error().message;
    pellumo::SocketManager::options().reconnectionDelay = reconnectionDelay;
    auto started = client_.Start();
    ASSERT_TRUE(started) << started.error().message;
    driver_ = &client_.driver();
    ASSERT_TRUE(driver_->RunUntil([] { return ModuleManager::Instance().ModuleIsShow(ModuleType::MainPanel); }, 30));
    driver_->RunSeconds(1.0f);
  }

  // The other player, in a process of its own, answering as listed.
  interop::PeerProcess StartPeer(const std::string& answers) {
    return interop::PeerProcess::Program(PELLUMO_BATTLE_PEER, {"--server", server_->url(), "--data",
                                                               PlayerDir("b").string(), "--answers", answers});
  }

  static pellumo::BattlePanel* Battle() { return BattlePlayer::Battle(); }
  static bool Shown(ModuleType type) { return ModuleManager::Instance().ModuleIsShow(type); }
  std::string TextOf(const std::string& path) {
    auto state = driver_->Read(path);
    return state ? state.value().text : "<" + path + " missing>";
  }

  testsupport::TempDir dir_;
  std::unique_ptr<pellumo::server::EmbeddedServer> server_;
  testsupport::TestClient client_;
  engine::TestDriver* driver_ = nullptr;
};

// The answer results this player's screen receives, by question.
struct Results {
  std::map<int, std::vector<pellumo::wire::GetResult>> byQuestion;
  ~Results() { pellumo::GlobalDispatcher::Instance().RemoveEventListener(pellumo::EventType::SHOW_RESULT, Key()); }
  pellumo::EventListener Key() { return pellumo::EventListener::Keyed(this, [](const pellumo::BaseEvent&) {}); }
  void Listen() {
    pellumo::GlobalDispatcher::Instance().AddEventListener(
        pellumo::EventType::SHOW_RESULT, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent& e) {
          if (const auto* r = e.Get<pellumo::wire::GetResult>())
            byQuestion[BattleController::Instance().topicInfo.current_topic_index].push_back(*r);
        }));
  }
  const pellumo::wire::GetResult* Own(int question) const {
    auto it = byQuestion.find(question);
    if (it == byQuestion.end()) return nullptr;
    for (const auto& r : it->second)
      if (BattleController::Instance().IsSelf(r.session_id)) return &r;
    return nullptr;
  }
};

TEST_F(BattleE2e, TwoPlayersBattleThroughTheServer) {
  StartServer({{"match_wait_ms", 60000}});  // nobody is given a robot
  LaunchPlayer();
  auto peer = StartPeer("wrong,right,none");
  ASSERT_TRUE(peer.WaitForKey("hub", 60s)) << "the second player did not reach the hub";

  Results results;
  results.Listen();
  BattlePlayer me(*driver_);
  ASSERT_TRUE(me.StartFreeMatch());
  ASSERT_TRUE(driver_->RunUntil([] { return Shown(ModuleType::BattleReadyPanel); }, 60)) << "the two were not seated";
  // The opponent is the other person, shown as a person.
  const auto& other = BattleController::Instance().GetOtherInfo();
  EXPECT_EQ(other.is_robot, 0);
  auto* ready = ModuleManager::Instance().Get<pellumo::BattleReadyPanel>(ModuleType::BattleReadyPanel);
  EXPECT_FALSE(ready->other()->robotTag()->activeSelf());
  ASSERT_TRUE(me.WaitForBattle());

  // Right, wrong, right against wrong, right and a time-out.
  const Answer mine[] = {Answer::kRight, Answer::kWrong, Answer::kRight};
  for (int q = 1; q <= kQuestions; ++q) {
    auto index = me.Play(mine[q - 1]);
    ASSERT_TRUE(index) << index.error().message;
    ASSERT_EQ(index.value(), q);
    // The double-score badge from the second question on.
    EXPECT_EQ(Battle()->doubleScoreBadge()->activeSelf(), q >= kDoubleFrom) << "question " << q;
    const auto& topic = BattleController::Instance().topicInfo.question;
    const int answer = topic.answer;
    ASSERT_TRUE(me.WaitClosed());
    // The right choice lit, a wrong pick red.
    EXPECT_EQ(Battle()->ChoiceOf(answer)->background()->color(), pellumo::ChoiceItem::kRightColor);
    const pellumo::wire::GetResult* own = results.Own(q);
    ASSERT_NE(own, nullptr) << "question " << q;
    if (mine[q - 1] == Answer::kRight) {
      // Seconds left times the difficulty's weight (10, 12, 15, 18, 20), doubled from the second question.
      const int weight = std::vector<int>{10, 12, 15, 18, 20}.at(static_cast<size_t>(topic.difficulty - 1));
      const int factor = weight * (q >= kDoubleFrom ? 2 : 1);
      EXPECT_GT(own->add_scores, 0) << "question " << q;
      EXPECT_EQ(own->add_scores % factor, 0) << "question " << q << " earned " << own->add_scores;
      EXPECT_LE(own->add_scores, factor * kAnswerSeconds);
    } else {
      EXPECT_EQ(own->add_scores, 0);
      EXPECT_EQ(Battle()->ChoiceOf(own->choice_value)->background()->color(), pellumo::ChoiceItem::kWrongColor);
    }
    // Both sides of every question reach this screen, the opponent's time-out too (which may
    // come just after this screen's own countdown closed the question).
    ASSERT_TRUE(driver_->RunUntil([&] { return results.byQuestion[q].size() == 2; }, 10)) << "question " << q;
  }
  // The scores shown are the server's totals.
  int mineTotal = 0, theirs = 0;
  for (const auto& [q, list] : results.byQuestion)
    for (const auto& r : list) (BattleController::Instance().IsSelf(r.session_id) ? mineTotal : theirs) = r.scores;
  EXPECT_EQ(results.byQuestion[2].back().end, 1);

  // Both results: this player won (the rank goes up a star, animated), the other lost at the
  // lowest rank, which stays.
  const int coins = HttpManager::Instance().ConfigData()->coin;
  auto result = me.WaitForResult();
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result.value().is_win, 1);
  EXPECT_EQ(result.value().scores, mineTotal);
  EXPECT_GT(mineTotal, theirs);
  EXPECT_EQ(result.value().dan, (pellumo::wire::Dan{1, 2}));
  auto* panel = ModuleManager::Instance().Get<pellumo::BattleResultPanel>(ModuleType::BattleResultPanel);
  EXPECT_EQ(panel->dan()->lastAnimation(), pellumo::DanChange::Animation::kStarUp);
  EXPECT_EQ(HttpManager::Instance().ConfigData()->dan, (pellumo::wire::Dan{1, 2}));
  EXPECT_EQ(HttpManager::Instance().ConfigData()->coin, coins + result.value().add_coin);
  EXPECT_EQ(TextOf("Main/UICanvas/BattleResultPanel/Score"), std::to_string(mineTotal));
  EXPECT_EQ(TextOf("Main/UICanvas/BattleResultPanel/Score"), TextOf("Main/UICanvas/BattlePanel/Players/Self/Score"));
  EXPECT_FALSE(pellumo::SocketManager::Instance().IsLive()) << "the session closes with the result";

  auto theirResult = peer.WaitForKey("result", 60s);
  ASSERT_TRUE(theirResult) << "the second player saw no result";
  const Line& loser = (*theirResult)["result"];
  EXPECT_EQ(loser["is_win"].get<int>(), 0);
  EXPECT_EQ(loser["scores"].get<int>(), theirs);
  EXPECT_EQ(loser["dan"]["dan"].get<int>(), 1);
  EXPECT_EQ(loser["dan"]["star"].get<int>(), 1);
  EXPECT_EQ((*theirResult)["animation"].get<int>(), static_cast<int>(pellumo::DanChange::Animation::kNone));
  EXPECT_TRUE(peer.WaitForKey("done", 30s));

  // Back at the start screen; the leaderboard has the new ranks.
  ASSERT_TRUE(me.LeaveResult());
  // The end-of-battle interstitial and the coin animation come and go.
  ASSERT_TRUE(driver_->RunUntil(
      [] {
        auto* ads = engine::Engine::Get().FindSystem<pellumo::DesktopAdService>();
        return ads && ads->fullScreenAd().empty() && !Shown(ModuleType::RewardAnimationPanel);
      },
      20));
  auto tapped = driver_->Tap("Main/UICanvas/BattleStartPanel/RankCard/RankBtn");
  ASSERT_TRUE(tapped) << tapped.error().message;
  ASSERT_TRUE(driver_->RunUntil([] { return Shown(ModuleType::RankPanel); }, 20));
  const auto* rank = HttpManager::Instance().RankData();
  ASSERT_NE(rank, nullptr);
  ASSERT_GE(rank->list.size(), 2u);
  EXPECT_EQ(rank->list[0].dan, (pellumo::wire::Dan{1, 2})) << "the winner leads";
  EXPECT_EQ(rank->self.rank, 1);
}

TEST_F(BattleE2e, APlayerAloneMeetsTheServersRobot) {
  StartServer({{"match_wait_ms", 300}}, "", QuickRobots());
  LaunchPlayer();
  BattlePlayer me(*driver_);
  ASSERT_TRUE(me.StartFreeMatch());
  ASSERT_TRUE(driver_->RunUntil([] { return Shown(ModuleType::BattleReadyPanel); }, 30));
  // The robot says so on the versus screen and on the battle screen.
  const auto& robot = BattleController::Instance().GetOtherInfo();
  EXPECT_GE(robot.is_robot, 1);
  EXPECT_EQ(robot.name.rfind("Robot ", 0), 0u) << robot.name;
  auto* ready = ModuleManager::Instance().Get<pellumo::BattleReadyPanel>(ModuleType::BattleReadyPanel);
  EXPECT_TRUE(ready->other()->robotTag()->activeSelf());
  EXPECT_FALSE(ready->self()->robotTag()->activeSelf());
  EXPECT_EQ(ready->other()->avatar()->spriteName(), "Texture/" + robot.avatar);
  ASSERT_TRUE(me.WaitForBattle());
  EXPECT_TRUE(driver_->Find("Main/UICanvas/BattlePanel/Players/Other/RobotTag")->activeSelf());
  EXPECT_EQ(Battle()->robotLevel, robot.is_robot);

  // Right at once every time: nobody scores faster, so the robot cannot win.
  for (int q = 1; q <= kQuestions; ++q) {
    auto index = me.Play(Answer::kRight);
    ASSERT_TRUE(index) << index.error().message;
    ASSERT_TRUE(me.WaitClosed());
  }
  auto result = me.WaitForResult();
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result.value().is_win, 1);
  EXPECT_GT(result.value().scores, 0);
}

TEST_F(BattleE2e, ASocketDroppedForGoodEndsOnTheHubAndAShortDropLosesNothing) {
  // The battle socket goes through a relay that the test cuts; the game's requests go direct.
  auto relay = std::make_unique<testsupport::TcpRelay>();
  StartServer({{"match_wait_ms", 300}, {"recovery_seconds", 30}}, "http://127.0.0.1:" + std::to_string(relay->port()));
  const std::string url = server_->url();
  relay->SetUpstream(static_cast<unsigned short>(std::stoi(url.substr(url.rfind(':') + 1))));
  LaunchPlayer(300ms);
  BattlePlayer me(*driver_);

  // A short drop mid-question: the socket comes back with its missed events, the same question
  // stays on screen and the answer given after it counts.
  ASSERT_TRUE(me.StartFreeMatch());
  ASSERT_TRUE(me.WaitForBattle());
  ASSERT_TRUE(driver_->RunUntil([] { return Battle()->allowQuiz; }, 20));
  const int question = BattleController::Instance().topicInfo.question.question_id;
  relay->CutAll();
  ASSERT_TRUE(driver_->RunUntil([] { return !pellumo::SocketManager::Instance().Connected(); }, 10));
  ASSERT_TRUE(driver_->RunUntil([] { return pellumo::SocketManager::Instance().Connected(); }, 10)) << "no reconnection";
  EXPECT_FALSE(Shown(ModuleType::AlertPanel));
  EXPECT_EQ(BattleController::Instance().topicInfo.question.question_id, question);
  ASSERT_TRUE(Battle()->allowQuiz) << "the question is still open";
  ASSERT_TRUE(driver_->Tap(BattlePlayer::ChoicePath(BattleController::Instance().GetTopicAnswer())));
  ASSERT_TRUE(me.WaitClosed());
  EXPECT_NE(TextOf("Main/UICanvas/BattlePanel/Players/Self/Score"), "0") << "the answer after the drop counted";

  // Dropped for good on the next question: the alert, then the hub alone.
  auto index = me.Play(Answer::kNone);
  ASSERT_TRUE(index) << index.error().message;
  relay.reset();  // nothing listens there any more: the reconnection fails
  ASSERT_TRUE(driver_->RunUntil([] { return Shown(ModuleType::AlertPanel); }, 20)) << "no network alert";
  EXPECT_EQ(TextOf("Main/UICanvas/AlertPanel/baseUI/Content/Message"), "Network error.\nPlease check your network connection.");
  EXPECT_FALSE(pellumo::SocketManager::Instance().IsLive());
  driver_->RunSeconds(0.4f);
  ASSERT_TRUE(driver_->Tap("Main/UICanvas/AlertPanel/baseUI/Buttons/OkBtn"));
  driver_->RunSeconds(0.5f);
  EXPECT_TRUE(Shown(ModuleType::MainPanel));
  for (ModuleType t : {ModuleType::BattlePanel, ModuleType::BattleStartPanel, ModuleType::AlertPanel})
    EXPECT_FALSE(Shown(t)) << pellumo::ToString(t);
}

}  // namespace
