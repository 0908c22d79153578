// The hub's figures come from the server's configuration: the quiz's energy cost and what one
// free-coins video pays.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/GameClientFixture.h"

namespace {

class HubFiguresTest : public gametest::GameClientFixture {};

TEST_F(HubFiguresTest, TheQuizCostAndTheFreeCoinsAmountAreTheServers) {
  // Equal bounds put the exact sum in the hint, so 70 and 70 read +70; unequal ones show only the
  // upper bound, so 40 to 120 reads up to +120.
  struct Case {
    int cost, minCoins, maxCoins;
    const char* hint;
  } cases[] = {{3, 70, 70, "Watch a video: +70"}, {1, 40, 120, "Watch a video: up to +120"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    // The running client and server go down before config_ changes, so the restarted pair works
    // with this case's figures; the null check covers a pass with no server yet.
    Quit();
    if (server_) server_->Stop();
    config_.ad_config.play_one_use_energy = c.cost;
    config_.ad_config.ad_reward.min_reward = c.minCoins;
    config_.ad_config.ad_reward.max_reward = c.maxCoins;
    StartServer();
    Launch();
    ASSERT_TRUE(RunChain());
    pellumo::ModuleManager::Instance().Show(pellumo::ModuleType::MainPanel);
    driver_->RunFrames(2);
    const std::string hub = "Main/UICanvas/MainPanel/Body/";
    EXPECT_EQ(driver_->Read(hub + "QuizCard/PlayBtn/Cost").value().text, std::to_string(c.cost));
    EXPECT_EQ(driver_->Read(hub + "Banner/Viewport/Content/FreeCoins/Hint").value().text, c.hint);
  }
}

}  // namespace
