/*
 * Drives the hub in the whole game to check what a quiz tap does at the edge of the energy cost,
 * and how the free-coins cool-down follows the wall clock. Each test opens the hub, prepares
 * energy or time directly, taps nodes by path, and then reads the panel and HttpManager's data.
 * The panel's status is 1 during the enter-quiz transition and 0 when the hub is free.
 */
#include <gtest/gtest.h>

#include "tests/support/GameHarness.h"
#include "core/state/PlayerStateManager.h"
#include "hub/MainPanel.h"
#include "modes/quiz/QuizController.h"
#include "protocol/HttpManager.h"

using pellumo::HttpManager;
using pellumo::ModuleManager;
using pellumo::ModuleType;

namespace {

constexpr const char* kHub = "Main/UICanvas/MainPanel";

class Hub : public e2e::GameHarness {
 protected:
  void OpenHub(const char* settings = kQuickAds) {
    Launch(settings);
    ASSERT_TRUE(WaitShown(ModuleType::MainPanel));
    driver_->RunSeconds(0.5f);
  }
  pellumo::MainPanel* Panel() { return ModuleManager::Instance().Get<pellumo::MainPanel>(ModuleType::MainPanel); }
  int Cost() { return HttpManager::Instance().AdBannerConfig()->play_one_use_energy; }
  // Changes only the data HttpManager holds, with no request to the server. Call it after OpenHub,
  // because Launch resets the singletons.
  void SetEnergy(int energy) { HttpManager::Instance().ConfigData()->energy.energy = energy; }
};

TEST_F(Hub, ExactlyEnoughEnergyStartsAGameThroughTheTransition) {
  OpenHub();
  SetEnergy(Cost());
  Tap(std::string(kHub) + "/Body/QuizCard");
  EXPECT_EQ(Panel()->status, 1) << "the enter-quiz transition runs";
  driver_->RunSeconds(0.5f);
  // Tap fails the test if the node cannot be tapped, so the button still takes the tap here and
  // the hub itself ignores it.
  Tap(std::string(kHub) + "/Body/Buttons/Sign");  // busy-guarded: ignored during the transition
  EXPECT_FALSE(Shown(ModuleType::SignPanel));
  ASSERT_TRUE(WaitShown(ModuleType::QuizPanelV_1_1_1)) << "the game starts after the transition";
  EXPECT_EQ(Panel()->status, 0);
  EXPECT_FALSE(Shown(ModuleType::EnergyAlertPanel));
}

TEST_F(Hub, OneEnergyShortOpensTheTopUpWhoseSuccessPressesTheQuizButtonAgain) {
  OpenHub();
  SetEnergy(Cost() - 1);
  Tap(std::string(kHub) + "/Body/QuizCard");
  ASSERT_TRUE(WaitShown(ModuleType::EnergyAlertPanel));
  EXPECT_EQ(Panel()->status, 0) << "no transition without energy";
  driver_->RunSeconds(0.4f);
  Tap("Main/UICanvas/EnergyAlertPanel/baseUI/Content/Buttons/WatchBtn");
  // The video plays, the server adds energy, and the quiz button runs once more.
  ASSERT_TRUE(WaitShown(ModuleType::QuizPanelV_1_1_1, 30));
  EXPECT_TRUE(pellumo::QuizController::Instance().IsPlaying());
}

TEST_F(Hub, TheFreeCoinsCoolDownSurvivesARestart) {
  PinClock(2026, 5, 4, 10);
  OpenHub();
  EXPECT_FALSE(Panel()->countdownShown());
  int coinsBefore = HttpManager::Instance().ConfigData()->coin;
  Tap(std::string(kHub) + "/Body/Banner/Viewport/Content/FreeCoins");
  ASSERT_TRUE(driver_->RunUntil([&] { return Panel()->countdownShown(); }, 30)) << "the reward starts the cool-down";
  EXPECT_GT(HttpManager::Instance().ConfigData()->coin, coinsBefore);
  EXPECT_EQ(driver_->Read(std::string(kHub) + "/Body/Banner/Viewport/Content/FreeCoins/Countdown/Text").value().text, "05:00");
  // A tap during the cool-down does nothing.
  int coinsAfter = HttpManager::Instance().ConfigData()->coin;
  Tap(std::string(kHub) + "/Body/Banner/Viewport/Content/FreeCoins");
  // Longer than either quick ad in kQuickAds (about 0.7 s rewarded, 1.3 s host), so a second
  // reward would have time to show.
  driver_->RunSeconds(2.0f);
  EXPECT_EQ(HttpManager::Instance().ConfigData()->coin, coinsAfter);

  // The game goes to the background for a minute and comes back: the countdown catches up.
  Advance(std::chrono::seconds(60));
  // Advance moves only the wall clock; regaining focus is what makes the panel catch up.
  engine::InputEvent focus;
  focus.type = engine::InputEvent::Type::kFocusGained;
  app_->engine().InjectEvent(focus);
  driver_->RunFrames(1);
  // 300 - 60 - 2 gives 238, so 236 to 240 passes.
  EXPECT_NEAR(static_cast<double>(Panel()->bannerRewardCdTime), 300.0 - 60.0 - 2.0, 2.0);

  // Two minutes after the reward the game starts again: about three minutes remain.
  PinClock(2026, 5, 4, 10);
  // Pinning again dropped the earlier minute, so the clock reads 10:02 and 300 - 120 leaves 180
  // seconds.
  Advance(std::chrono::seconds(120));
  OpenHub();
  EXPECT_TRUE(Panel()->countdownShown());
  EXPECT_NEAR(static_cast<double>(Panel()->bannerRewardCdTime), 180.0, 2.0);
}

}  // namespace
