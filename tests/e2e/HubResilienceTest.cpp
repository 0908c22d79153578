// The hub when things go wrong or are not there yet: a session the server forgot, a network
// failure in a new account's first quiz, panels closing during the enter-quiz transition, and the
// buttons of screens not in this build.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/bus/EventDispatcher.h"
#include "core/panels/PopMessageUtil.h"
#include "core/state/PlayerStateManager.h"
#include "core/util/Constant.h"
#include "host/desktop/DesktopAdService.h"
#include "hub/MainPanel.h"
#include "core/widgets/ChoiceItem.h"
#include "modes/quiz/QuizController.h"
#include "modes/quiz/QuizPanelV_1_1_1.h"
#include "protocol/HttpManager.h"
#include "tests/support/GameHarness.h"

using pellumo::EventType;
using pellumo::HttpManager;
using pellumo::ModuleManager;
using pellumo::ModuleType;
using pellumo::PlayerStateManager;

namespace {

constexpr const char* kHub = "Main/UICanvas/MainPanel";

class HubResilience : public e2e::GameHarness {
 protected:
  void OpenHub() {
    Launch(kQuickAds);
    ASSERT_TRUE(WaitShown(ModuleType::MainPanel));
    driver_->RunSeconds(1.0f);  // the home card arrives
  }
  pellumo::MainPanel* Hub() { return ModuleManager::Instance().Get<pellumo::MainPanel>(ModuleType::MainPanel); }
  pellumo::QuizPanelV_1_1_1* Quiz() {
    return ModuleManager::Instance().Get<pellumo::QuizPanelV_1_1_1>(ModuleType::QuizPanelV_1_1_1);
  }
  bool QuizReady() { return Quiz() && !Quiz()->IsHide() && Quiz()->gameStatus == pellumo::GameStatus::READY; }
  std::string Card() {
    auto* ads = app_->engine().FindSystem<pellumo::DesktopAdService>();
    return ads ? ads->cardAd() : "";
  }
  void TapAlertOk() {
    ASSERT_TRUE(WaitShown(ModuleType::AlertPanel));
    driver_->RunSeconds(0.3f);
    Tap("Main/UICanvas/AlertPanel/baseUI/Buttons/OkBtn");
  }
  // Counts an event of HttpManager while the test runs.
  int* Count(EventType type) {
    counts_.push_back(std::make_unique<int>(0));
    int* n = counts_.back().get();
    HttpManager::Instance().AddEventListener(type, pellumo::EventListener::Keyed(n, [n](const pellumo::BaseEvent&) { ++*n; }));
    return n;
  }
  std::vector<std::unique_ptr<int>> counts_;
  // The panels made so far.
  static int MadePanels() {
    int made = 0;
    for (int i = 0; i < pellumo::kModuleTypeCount; ++i)
      if (ModuleManager::Instance().GetModule(static_cast<ModuleType>(i))) ++made;
    return made;
  }
};

// A loopback address on which nothing listens.
std::string RefusingUrl() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

TEST_F(HubResilience, AnUnknownTokenRebuildsTheSessionThroughTheStartupScreen) {
  OpenHub();
  const int userId = PlayerStateManager::Instance().UserId();
  // The server no longer knows the stored token (its sessions were reset, say).
  PlayerStateManager::Instance().SetToken(std::string(64, 'a'));
  Tap(std::string(kHub) + "/Body/QuizCard");
  ASSERT_TRUE(driver_->RunUntil([this] { return Shown(ModuleType::AlertPanel); })) << "the server's refusal";
  EXPECT_TRUE(PlayerStateManager::Instance().Token().empty()) << "the unknown token is forgotten";
  TapAlertOk();
  EXPECT_TRUE(Shown(ModuleType::LoginPanel)) << "the session is rebuilt on the startup screen";
  EXPECT_FALSE(Shown(ModuleType::MainPanel));
  ASSERT_TRUE(WaitShown(ModuleType::MainPanel)) << "and the hub opens again";
  EXPECT_FALSE(Shown(ModuleType::LoginPanel));
  EXPECT_FALSE(PlayerStateManager::Instance().Token().empty()) << "registered again";
  EXPECT_EQ(PlayerStateManager::Instance().UserId(), userId) << "the same device keeps its account";
  // The rebuilt session works: a game starts (after the sign-in that a returning account's
  // hub brings up).
  driver_->RunSeconds(0.5f);
  if (Shown(ModuleType::SignPanel)) {
    Tap("Main/UICanvas/SignPanel/baseUI/CloseBtn");
    driver_->RunSeconds(0.5f);
  }
  Tap(std::string(kHub) + "/Body/QuizCard");
  EXPECT_TRUE(driver_->RunUntil([this] { return QuizReady(); }, 20));
}

TEST_F(HubResilience, ANetworkFailureInANewAccountsFirstQuizEndsOnTheHubWithThePendingSignIn) {
  OpenHub();
  ASSERT_TRUE(HttpManager::Instance().IsShowSign());
  ASSERT_FALSE(Shown(ModuleType::SignPanel)) << "a new account is not greeted with the sign-in";
  Tap(std::string(kHub) + "/Body/QuizCard");
  ASSERT_TRUE(driver_->RunUntil([this] { return QuizReady(); }, 20));
  // The player has looked at the lantern dialogs too: with the network alert, eight panels have
  // been made, so the sign-in made during the reset is one more than the panel list had room for
  // (the list's storage moves, which a walk over the list itself would read freed memory from).
  for (ModuleType type : {ModuleType::LanternHelpPanel, ModuleType::LanternAlertPanel, ModuleType::EnergyAlertPanel,
                          ModuleType::RewardAlertPanel}) {
    if (MadePanels() + 1 >= 8) break;
    ModuleManager::Instance().Show(type);
    driver_->RunSeconds(0.3f);
    ModuleManager::Instance().Hide(type);
    driver_->RunSeconds(0.3f);
  }
  ASSERT_EQ(MadePanels() + 1, 8);
  ASSERT_EQ(ModuleManager::Instance().GetModule(ModuleType::AlertPanel), nullptr);
  HttpManager::settings().releaseHost = RefusingUrl();
  const int answer = Quiz()->topic().answer;
  for (int i = 0; i < 4; ++i)
    if (Quiz()->choice(i)->value == answer) Tap("Main/UICanvas/QuizPanelV_1_1_1/Choices/Items/Choice" + std::to_string(i));
  ASSERT_TRUE(driver_->RunUntil([this] { return Shown(ModuleType::AlertPanel); }, 20));
  HttpManager::settings().releaseHost = "";
  // Closing the network alert resets to the hub: the quiz goes, and with it the sign-in the new
  // account has pending comes up (a panel shown for the first time during the reset).
  TapAlertOk();
  driver_->RunSeconds(1.0f);
  EXPECT_FALSE(Shown(ModuleType::QuizPanelV_1_1_1));
  EXPECT_TRUE(Shown(ModuleType::SignPanel));
  EXPECT_TRUE(Shown(ModuleType::MainPanel));
  EXPECT_FALSE(pellumo::QuizController::Instance().IsPlaying());
}

TEST_F(HubResilience, APanelClosingDuringTheEnterQuizTransitionDoesNotLetASecondTapStartAGame) {
  OpenHub();
  int* games = Count(EventType::START_GAME);
  const int energy = HttpManager::Instance().ConfigData()->energy.energy;
  const int cost = HttpManager::Instance().AdBannerConfig()->play_one_use_energy;
  ASSERT_GE(energy, 2 * cost);
  Tap(std::string(kHub) + "/Body/QuizCard");
  ASSERT_EQ(Hub()->status, 1);
  driver_->RunSeconds(0.3f);
  // Something else closes meanwhile (the request pipeline's loading cover, say).
  ModuleManager::Instance().Show(ModuleType::LoadingPanel);
  ModuleManager::Instance().Hide(ModuleType::LoadingPanel);
  EXPECT_EQ(Hub()->status, 1) << "the transition is still running";
  Tap(std::string(kHub) + "/Body/QuizCard");
  ASSERT_TRUE(driver_->RunUntil([this] { return QuizReady(); }, 20));
  driver_->RunSeconds(3.0f);
  ASSERT_TRUE(driver_->RunUntil([] { return HttpManager::Instance().InFlight() == 0; }));
  EXPECT_EQ(*games, 1) << "one game";
  EXPECT_EQ(HttpManager::Instance().ConfigData()->energy.energy, energy - cost) << "charged once";
}

TEST_F(HubResilience, AButtonWhoseScreenIsNotBuiltSaysSoAndChangesNothingElse) {
  OpenHub();
  struct Case {
    const char* button;
    ModuleType screen;
  } cases[] = {
      {"/Body/Buttons/Mail", ModuleType::MailPanel},
      {"/Body/GiftBar/Avatar", ModuleType::LeftFloatPanel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    if (ModuleManager::IsBuilt(c.screen)) continue;  // built since: its own tests cover it
    const std::string cardBefore = Card();
    ASSERT_EQ(cardBefore, "PellumoGame_Homepage");
    const bool redPoint = driver_->Read(std::string(kHub) + "/Body/Buttons/Mail/RedPoint").value().activeSelf;
    Tap(std::string(kHub) + c.button);
    driver_->RunSeconds(0.3f);
    const auto toasts = pellumo::PopMessageUtil::Instance().showingTexts();
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), pellumo::Constant::COMING_SOON);
    EXPECT_EQ(Card(), cardBefore) << "the card stays";
    EXPECT_EQ(driver_->Read(std::string(kHub) + "/Body/Buttons/Mail/RedPoint").value().activeSelf, redPoint);
    EXPECT_FALSE(Shown(c.screen));
    driver_->RunSeconds(2.0f);  // the toast leaves
  }
  // The energy counter's "+" opens the energy dialog.
  Tap(std::string(kHub) + "/TopBar/EnergyGroup/PlusBtn");
  EXPECT_TRUE(WaitShown(ModuleType::EnergyAlertPanel, 5));
}

}  // namespace
