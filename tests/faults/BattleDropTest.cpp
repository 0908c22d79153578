// The battle socket dropped at each step of a battle against the server's robot, played through
// the screens. A short drop (the socket comes back within the server's recovery time) loses
// nothing: every question is shown and answered, the battle ends on its result, no alert. A drop
// for good (nothing listens any more) ends on the network alert, whose OK leaves the hub usable;
// the server plays the vanished player's room out and pays its result once, and the hub's
// balances are the server's once it has.
//
// (BATTLE_MATCH, the HTTPS step before the socket, is in the command table.)

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "FaultsFixture.h"
#include "core/panels/ModuleManager.h"
#include "core/util/Constant.h"
#include "engine/runtime/Engine.h"
#include "host/desktop/DesktopAdService.h"
#include "host/desktop/RewardedVideoSimulator.h"
#include "modes/battle/BattleController.h"
#include "modes/battle/BattlePanel.h"
#include "modes/battle/SocketManager.h"
#include "protocol/HttpManager.h"
#include "tests/support/BattlePlayer.h"
#include "tests/support/TcpRelay.h"

namespace faults {
namespace {

using pellumo::BattleController;
using pellumo::SocketManager;
using testsupport::BattlePlayer;
using Answer = testsupport::BattlePlayer::Answer;
using namespace std::chrono_literals;

constexpr int kQuestions = 2;
constexpr int kAnswerSeconds = 4;

// Where the socket is cut: just after the exchange of the named event.
enum class Step {
  kMatching,        // "matching" sent, no opponent yet
  kMatchOver,       // "matchOver" received: the versus screen
  kReadyFirst,      // "readyToGo" 0 sent: the battle screen opens
  kQuestionOpen,    // "sendQuestion" received and open for answers
  kAnswerSent,      // "answerQuestion" sent the moment the choice is tapped
  kQuestionClosed,  // "answerResult" with end 1 received
  kNextQuestion,    // "readyToGo" 1 sent and the next "sendQuestion" received
  kBattleResult,    // "battleResult" received: the result screen
};
constexpr Step kSteps[] = {Step::kMatching,   Step::kMatchOver,      Step::kReadyFirst,   Step::kQuestionOpen,
                           Step::kAnswerSent, Step::kQuestionClosed, Step::kNextQuestion, Step::kBattleResult};
const char* Name(Step s) {
  switch (s) {
    case Step::kMatching: return "matching";
    case Step::kMatchOver: return "matchOver";
    case Step::kReadyFirst: return "readyToGo0";
    case Step::kQuestionOpen: return "sendQuestion";
    case Step::kAnswerSent: return "answerQuestion";
    case Step::kQuestionClosed: return "answerResult";
    case Step::kNextQuestion: return "readyToGoNext";
    case Step::kBattleResult: return "battleResult";
  }
  return "?";
}

struct Case {
  Step step;
  bool forGood;
};
void PrintTo(const Case& c, std::ostream* out) { *out << Name(c.step) << (c.forGood ? " for good" : " short"); }

class BattleDrops : public FaultsFixture, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    FaultsFixture::SetUp();
    // The free match's video plays in real time: the driver waits for it.
    client_.AddBusy([] {
      auto* e = engine::Engine::TryGet();
      auto* video = e ? e->FindSystem<pellumo::RewardedVideoSimulator>() : nullptr;
      if (video && (video->isLoading() || video->isPlaying())) return true;
      auto* ads = e ? e->FindSystem<pellumo::DesktopAdService>() : nullptr;
      return ads && !ads->fullScreenAd().empty();
    });
  }
  void BeforeStart() override { SocketManager::options().reconnectionDelay = 300ms; }
  bool ResultShown() const { return Shown(ModuleType::BattleResultPanel); }

  void StartBattleServer() {
    relay_ = std::make_unique<testsupport::TcpRelay>();
    // A robot that thinks one second and is seated after a second and a half (time to cut
    // while matching); short questions.
    const Json think = {{"robot_think_time_1", Json::array({{{"robot_think_time_2", {1, 1}}}, {{"robot_think_time_2", {1, 1}}}})}};
    StartServer({{"battle", {{"match_wait_ms", 1500}, {"recovery_seconds", 30}}},
                 {"ad_config",
                  {{"battle_max_question_num", kQuestions},
                   {"battle_answer_second", kAnswerSeconds},
                   {"robot_think_time", Json::array({think, think, think})},
                   {"socket_url", "http://127.0.0.1:" + std::to_string(relay_->port())}}}});
    if (HasFatalFailure()) return;
    relay_->SetUpstream(server_->server().port());
  }

  static pellumo::BattlePanel* Battle() { return BattlePlayer::Battle(); }
  bool RunUntil(const std::function<bool()>& done, double cap = 30) { return driver_->RunUntil(done, cap); }

  // Plays until the step, leaving the socket to be cut; false (with a failure) when the step
  // never came.
  bool ReachStep(BattlePlayer& me, Step step) {
    if (!me.StartFreeMatch()) return Fail("the match screen");
    if (step == Step::kMatching) return RunUntil([] { return SocketManager::Instance().Connected(); }) || Fail("matching");
    if (!RunUntil([this] { return Shown(ModuleType::BattleReadyPanel); })) return Fail("the versus screen");
    if (step == Step::kMatchOver) return true;
    if (!RunUntil([this] { return Shown(ModuleType::BattlePanel); })) return Fail("the battle screen");
    if (step == Step::kReadyFirst) return true;
    if (!RunUntil([] { return Battle()->allowQuiz; })) return Fail("question 1 open");
    if (step == Step::kQuestionOpen) return true;
    if (step == Step::kAnswerSent) return driver_->Tap(BattlePlayer::ChoicePath(BattleController::Instance().GetTopicAnswer())) ||
                                          Fail("a choice to tap");
    auto first = me.Play(Answer::kRight);
    if (!first) return Fail(first.error().message);
    if (!me.WaitClosed()) return Fail("question 1 closed");
    if (step == Step::kQuestionClosed) return true;
    if (!RunUntil([] { return BattleController::Instance().topicInfo.current_topic_index == 2; })) return Fail("question 2");
    if (step == Step::kNextQuestion) return true;
    auto second = me.Play(Answer::kRight);
    if (!second) return Fail(second.error().message);
    auto result = me.WaitForResult();
    return result || Fail(result.error().message);
  }
  bool Fail(const std::string& what) {
    ADD_FAILURE() << "the battle did not reach " << what << Trace();
    return false;
  }

  std::unique_ptr<testsupport::TcpRelay> relay_;
};

std::vector<Case> Cases(bool shortForm) {
  // The short form drops at every step once, briefly or for good by turns.
  std::vector<Case> out;
  int s = 0;
  for (Step step : kSteps) {
    for (bool forGood : {false, true})
      if (((s % 2 == 1) == forGood) == shortForm) out.push_back({step, forGood});
    ++s;
  }
  return out;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(Name(info.param.step)) + (info.param.forGood ? "_forGood" : "_short");
}

TEST_P(BattleDrops, ShortDropsLoseNothingAndADropForGoodEndsOnTheHubWithTheServersBalances) {
  const Case c = GetParam();
  StartBattleServer();
  if (HasFatalFailure()) return;
  Launch();
  ASSERT_TRUE(WaitShown(ModuleType::MainPanel)) << Trace();
  ASSERT_TRUE(Settle());
  CloseAlerts();
  for (ModuleType over : {ModuleType::SignPanel, ModuleType::RewardAlertPanel})
    if (Shown(over)) pellumo::ModuleManager::Instance().Hide(over);
  driver_->RunSeconds(0.5f);

  BattlePlayer me(*driver_);
  ASSERT_TRUE(ReachStep(me, c.step));
  const bool finished = c.step == Step::kBattleResult;

  if (!c.forGood) {
    relay_->CutAll();
    if (!finished) {
      // The socket comes back and the battle goes on to its result with every question.
      std::set<int> seen, answered;
      for (int q = 1; q <= BattleController::Instance().topicInfo.current_topic_index; ++q) seen.insert(q);
      if (c.step == Step::kAnswerSent || c.step == Step::kQuestionClosed || c.step == Step::kNextQuestion)
        answered.insert(1);
      RunUntil([] { return !SocketManager::Instance().Connected(); }, 5);
      ASSERT_TRUE(RunUntil([] { return SocketManager::Instance().Connected(); }, 10)) << "no reconnection" << Trace();
      EXPECT_FALSE(AlertShown()) << AlertMessage();
      for (;;) {
        const bool ready = RunUntil([&] {
          const int index = BattleController::Instance().topicInfo.current_topic_index;
          if (index > 0) seen.insert(index);
          return ResultShown() || (Battle() && !Battle()->IsHide() && Battle()->allowQuiz && !Battle()->showResult &&
                                   !answered.count(index));
        }, 40);
        ASSERT_TRUE(ready) << "the battle stalled after the drop" << Trace();
        if (ResultShown()) break;
        answered.insert(BattleController::Instance().topicInfo.current_topic_index);
        ASSERT_TRUE(driver_->Tap(BattlePlayer::ChoicePath(BattleController::Instance().GetTopicAnswer())));
      }
      auto result = me.WaitForResult();
      ASSERT_TRUE(result) << result.error().message << Trace();
      for (int q = 1; q <= kQuestions; ++q) EXPECT_TRUE(seen.count(q)) << "question " << q << " was lost";
      EXPECT_FALSE(AlertShown()) << AlertMessage();
    } else {
      driver_->RunSeconds(1.5f);
      EXPECT_FALSE(AlertShown()) << "a drop after the result is nobody's business: " << AlertMessage();
    }
    Settle();
    EXPECT_EQ(CachedBalances(), ServerBalances()) << "the battle's result is not the server's";
    return;
  }

  relay_.reset();  // nothing listens there any more: the reconnection fails
  if (!finished) {
    ASSERT_TRUE(WaitAlert(30)) << "no network alert" << Trace();
    EXPECT_EQ(AlertMessage(), std::string(pellumo::Constant::NETWORK_ERROR_TIP));
    EXPECT_FALSE(SocketManager::Instance().IsLive());
    // The server plays the vanished player's room out (time-outs), pays it once and drops it.
    const Balances before = ServerBalances();
    const bool settled = RunUntil([&] { return ServerBalances() != before; }, c.step == Step::kMatching ? 15 : 40);
    // Gone while still matching, the player may never have been seated.
    if (c.step != Step::kMatching) EXPECT_TRUE(settled) << "the server never settled the room";
    TapAlert();
  } else {
    driver_->RunSeconds(1.5f);
    EXPECT_FALSE(AlertShown()) << AlertMessage();
    pellumo::ModuleManager::Instance().HideAll();
  }
  ASSERT_TRUE(Settle());
  CloseAlerts();
  ExpectHubUsable();
  ExpectBalancesAsTheServers();
  const Balances settled = ServerBalances();
  driver_->RunSeconds(3.0f);
  EXPECT_EQ(ServerBalances(), settled) << "the room paid again";
}

INSTANTIATE_TEST_SUITE_P(Short, BattleDrops, ::testing::ValuesIn(Cases(true)), CaseName);
INSTANTIATE_TEST_SUITE_P(Full, BattleDrops, ::testing::ValuesIn(Cases(false)), CaseName);

}  // namespace
}  // namespace faults
