// The leaderboard from the hub: the first opening asks the server, later ones within the hour
// (a restart of the game included) show the kept answer, and after the hour it asks again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/boot/GamesManager.h"
#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "host/desktop/DesktopAdService.h"
#include "modes/battle/RankItem.h"
#include "modes/battle/RankPanel.h"
#include "engine/render/Text.h"
#include "protocol/HttpManager.h"
#include "tests/support/GameHarness.h"

namespace {

using pellumo::HttpManager;
using pellumo::ModuleManager;
using pellumo::ModuleType;

class RankFromTheHub : public e2e::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    engine::Log::SetSink([this](engine::LogLevel, std::string_view line) { lines_.emplace_back(line); });
  }
  void TearDown() override {
    GameHarness::TearDown();
    engine::Log::SetSink({});
  }
  void Start() {
    Launch(kQuickAds);
    ASSERT_TRUE(WaitShown(ModuleType::MainPanel));
    pellumo::GamesManager::Instance().IsOpenLog = true;  // the request lines are counted
    // A later launch may open with the splash advertisement, which closes by itself.
    ASSERT_TRUE(driver_->RunUntil(
        [] {
          auto* ads = engine::Engine::Get().FindSystem<pellumo::DesktopAdService>();
          return !ads || ads->fullScreenAd().empty();
        },
        20));
    driver_->RunSeconds(1.0f);
    // A later launch greets the player with the day's sign-in first.
    if (Shown(ModuleType::SignPanel)) {
      Tap("Main/UICanvas/SignPanel/baseUI/CloseBtn");
      driver_->RunSeconds(0.5f);
    }
  }
  // Opens the leaderboard from the hub and returns the own row's name; then closes it.
  std::string OpenAndClose() {
    Tap("Main/UICanvas/MainPanel/Body/Buttons/Rank");
    EXPECT_TRUE(WaitShown(ModuleType::RankPanel));
    driver_->RunSeconds(0.3f);
    auto* panel = ModuleManager::Instance().Get<pellumo::RankPanel>(ModuleType::RankPanel);
    const std::string name = panel ? panel->selfRow()->nameText()->text() : "";
    Tap("Main/UICanvas/RankPanel/Header/CloseBtn");
    driver_->RunSeconds(0.3f);
    return name;
  }
  int RankRequests() const {
    int n = 0;
    for (const auto& line : lines_)
      if (line.find("http request") != std::string::npos && line.find("/user/leaderboard/list") != std::string::npos) ++n;
    return n;
  }
  std::vector<std::string> lines_;
};

TEST_F(RankFromTheHub, TheLeaderboardIsAskedForOnceAnHourAcrossRestarts) {
  Start();
  const std::string name = OpenAndClose();
  EXPECT_EQ(RankRequests(), 1);
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name, HttpManager::Instance().ConfigData()->user_name);
  EXPECT_EQ(OpenAndClose(), name);
  EXPECT_EQ(RankRequests(), 1) << "the second opening within the hour asks nothing";

  // A restart within the hour: the kept answer, without a request.
  Start();
  EXPECT_EQ(HttpManager::Instance().RankData(), nullptr);
  EXPECT_EQ(OpenAndClose(), name);
  EXPECT_EQ(RankRequests(), 1);

  // The hour over: asked again.
  Advance(std::chrono::seconds(3601));
  OpenAndClose();
  EXPECT_EQ(RankRequests(), 2);
}

}  // namespace
