// The dollar draw reached from the hub in the whole game against the embedded server with its
// shipped rules: the draw's banner page is there, opens the list of tickets, and the list's
// back button returns to the hub.
#include <gtest/gtest.h>

#include <cmath>

#include "hub/MainPanel.h"
#include "modes/draw/DollarWinController.h"
#include "protocol/HttpManager.h"
#include "tests/support/GameHarness.h"

using pellumo::ModuleManager;
using pellumo::ModuleType;

namespace {

constexpr const char* kPage = "Main/UICanvas/MainPanel/Body/Banner/Viewport/Content/DollarDraw";

class DrawFromTheHub : public e2e::GameHarness {};

TEST_F(DrawFromTheHub, TheBannerPageOpensTheTicketsAndBackLeavesThemForTheHub) {
  Launch(kQuickAds);
  ASSERT_TRUE(WaitShown(ModuleType::MainPanel));
  driver_->RunSeconds(0.5f);
  ModuleManager::Instance().HideAll();  // a pending sign-in of the new account
  driver_->RunSeconds(0.5f);
  auto& http = pellumo::HttpManager::Instance();
  ASSERT_TRUE(http.IsDollarWinStatus()) << "the server's rules turn the draw on";
  ASSERT_EQ(http.AdBannerConfig()->showDollarWin, 1);
  EXPECT_EQ(http.AdBannerConfig()->dollarWinTimePerRound.size(), 6u);
  ASSERT_TRUE(driver_->Read(kPage).value().activeInHierarchy);

  // The pager glides through its pages by itself; the player taps the draw's page when it is
  // in view (canvas points count from the screen's centre).
  auto inView = [this] {
    auto center = driver_->CenterOf(kPage);
    return center && std::abs(center.value().x) < 60;
  };
  for (int i = 0; i < 60 && !inView(); ++i) driver_->RunSeconds(0.5f);
  ASSERT_TRUE(inView()) << "the draw's page never came into view";
  Tap(kPage);
  auto* hub = ModuleManager::Instance().Get<pellumo::MainPanel>(ModuleType::MainPanel);
  EXPECT_EQ(hub->status, 1) << "busy until the draw's list is hidden";
  ASSERT_TRUE(WaitShown(ModuleType::DollarWinPanel));
  const auto& tickets = pellumo::DollarWinController::Instance().GetList();
  ASSERT_EQ(tickets.size(), 6u);
  for (size_t i = 0; i < tickets.size(); ++i) {
    EXPECT_EQ(tickets[i].id, static_cast<int>(i) + 1);
    EXPECT_EQ(tickets[i].status, 0) << "every ticket opens for stakes";
    EXPECT_EQ(tickets[i].bet_coins.size(), 3u);
  }
  EXPECT_EQ(driver_->Read("Main/UICanvas/DollarWinPanel/List/Content/0/Title").value().text, "Win $1");

  Tap("Main/UICanvas/DollarWinPanel/Header/BackBtn");
  driver_->RunSeconds(0.5f);
  EXPECT_FALSE(Shown(ModuleType::DollarWinPanel));
  EXPECT_FALSE(pellumo::DollarWinController::Instance().countdownRunning());
  EXPECT_EQ(hub->status, 0);
}

}  // namespace
