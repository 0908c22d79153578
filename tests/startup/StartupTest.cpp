/*
 * Launches the whole game headless and checks how the login screen hands over to the hub, with and
 * without a splash advertisement. Each test runs frames until the loading bar is full, then steps
 * time in small amounts to either side of the moment the hub is due.
 */
#include <gtest/gtest.h>

#include "tests/support/GameHarness.h"
#include "core/state/PlayerStateManager.h"
#include "core/startup/LoginPanel.h"
#include "host/AdMananger.h"

using pellumo::ModuleManager;
using pellumo::ModuleType;

namespace {

class Startup : public e2e::GameHarness {
 protected:
  pellumo::LoginPanel* Login() { return ModuleManager::Instance().Get<pellumo::LoginPanel>(ModuleType::LoginPanel); }
};

TEST_F(Startup, FirstLaunchRunsTheChainWithoutASplashAdAndOpensTheHub) {
  Launch();
  ASSERT_TRUE(Shown(ModuleType::LoginPanel));
  EXPECT_FALSE(Login()->isShowSplashAd()) << "no splash advertisement on the first launch";
  EXPECT_FALSE(pellumo::PlayerStateManager::Instance().IsFirstInstall());
  // The bar completes once the seven steps are in.
  ASSERT_TRUE(driver_->RunUntil([&] { return Login()->loadingIndex() >= pellumo::LoginPanel::REQUEST_SERVER_TOTAL; }, 20));
  EXPECT_EQ(Login()->loadCompleteCount(), 7);
  EXPECT_EQ(driver_->Read("Main/UICanvas/LoginPanel/loadProcessText").value().text, "100%");
  EXPECT_FALSE(Shown(ModuleType::MainPanel));
  // The two steps bracket the 0.1 s delay: 0.05 s is still before it, 0.05 + 0.07 = 0.12 s is past
  // it.
  driver_->RunSeconds(0.05f);
  EXPECT_FALSE(Shown(ModuleType::MainPanel)) << "the hub waits 0.1 s after 100 %";
  driver_->RunSeconds(0.07f);
  EXPECT_TRUE(Shown(ModuleType::MainPanel));
  EXPECT_FALSE(Shown(ModuleType::LoginPanel));
}

TEST_F(Startup, ALaterDaysLaunchShowsTheSplashAdAndWaitsForItOrItsEnd) {
  // A first launch shows no splash ad, so this run on the 10th only makes the launch on the 12th a
  // later day's.
  PinClock(2026, 3, 10);
  Launch();
  ASSERT_TRUE(WaitShown(ModuleType::MainPanel));
  PinClock(2026, 3, 12);
  Launch();
  ASSERT_TRUE(Login()->isShowSplashAd()) << "a later calendar day brings the splash ad";
  ASSERT_TRUE(driver_->RunUntil([&] { return Login()->loadingIndex() >= 7; }, 20));
  // One second is well past the 0.1 s of a launch without an ad and short of the 3 s limit, so
  // only the wait for the ad can keep the hub closed here.
  driver_->RunSeconds(1.0f);
  EXPECT_FALSE(Shown(ModuleType::MainPanel)) << "waiting for the splash ad";
  // The host reports the end of the splash ad: the hub opens at once.
  pellumo::Main::Instance()->OnSkipSplashAd();
  driver_->RunFrames(1);
  EXPECT_TRUE(Shown(ModuleType::MainPanel));

  // Another day, and the splash ad never reports its end: the hub opens 3 s after 100 %.
  PinClock(2026, 3, 14);
  Launch();
  ASSERT_TRUE(Login()->isShowSplashAd());
  ASSERT_TRUE(driver_->RunUntil([&] { return Login()->loadingIndex() >= 7; }, 20));
  // 2.9 s falls just short of the 3 s limit and 2.9 + 0.2 = 3.1 s just beyond it.
  driver_->RunSeconds(2.9f);
  EXPECT_FALSE(Shown(ModuleType::MainPanel));
  driver_->RunSeconds(0.2f);
  EXPECT_TRUE(Shown(ModuleType::MainPanel));
}

}  // namespace
