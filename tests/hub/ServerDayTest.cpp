// A new server day while the game runs: at the server's midnight the client asks for the day's
// records again, once, and the hub shows the day they describe.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/services/WallClock.h"
#include "modes/slot/GiftComponent.h"
#include "protocol/RewardTypes.h"
#include "tests/support/GameClientFixture.h"

using pellumo::EventType;
using pellumo::ModuleType;

namespace {

constexpr const char* kHub = "Main/UICanvas/MainPanel/";

class ServerDayTest : public gametest::GameClientFixture {
 protected:
  void SetUp() override {
    GameClientFixture::SetUp();
    config_.day_offset_minutes = 0;
    config_.ad_config.ad_prop_reward.reward_count = 1;  // one lantern ad a day
    now_ = kNow + 12 * 3600 - 120;                        // 23:58 on the server's clock
    StartServer();
  }
  // The client's clock held at the server's.
  void PinClientClock() {
    engine::WallClock::Default().Pin(std::chrono::system_clock::time_point(std::chrono::seconds(now_.load())));
  }
  // Both clocks move on together.
  void Advance(int seconds) {
    now_ += seconds;
    engine::WallClock::Default().Advance(std::chrono::seconds(seconds));
  }
  int GiftShown(int box) {
    return driver_->Find(std::string(kHub) + "Body/GiftBar/DailyGiftBox/Anchors/Anchor" + std::to_string(box) + "/Gift")
        ->GetComponent<pellumo::GiftComponent>()
        ->status();
  }
  std::string SignIcon() { return driver_->Read(std::string(kHub) + "Body/Buttons/Sign").value().sprite; }
};

TEST_F(ServerDayTest, AtTheServersMidnightTheDaysRecordsAreAskedForOnceAndTheHubShowsTheNewDay) {
  // Yesterday's play: five right answers (box 1 ready) and today's sign-in claimed.
  Launch();
  PinClientClock();
  ASSERT_TRUE(RunChain());
  EditPlayer([this](pellumo::server::PlayerRow& p) {
    p.gift_progress = 5;
    p.sign_date = Today();
    p.sign_day = 1;
  });
  Launch();
  PinClientClock();
  ASSERT_TRUE(RunChain());
  HttpManager().RequestAdBannerReward(pellumo::RewardTypeSend::LANTERN_REWARD);  // the day's lantern ad
  ASSERT_TRUE(Settle());
  pellumo::ModuleManager::Instance().Show(ModuleType::MainPanel);
  driver_->RunSeconds(1);
  ASSERT_EQ(HttpManager().ConfigData()->gift_status, (std::vector<int>{1, 0, 0}));
  ASSERT_EQ(GiftShown(1), 1) << "box 1 ready";
  ASSERT_EQ(HttpManager().ConfigData()->sign_status, 0);
  ASSERT_EQ(SignIcon(), "Texture/icon_sign_done");
  ASSERT_EQ(HttpManager().AdBannerConfig()->ad_prop_reward.reward_count, 0);
  const int day = HttpManager().ConfigData()->server_day;
  // The start-up chain runs again (as it does for a rebuilt session), its sign-in week from the
  // cache: the day is still watched.
  HttpManager().RequestCommonConfig();
  ASSERT_TRUE(Settle());

  int configs = 0, signWeeks = 0, dayChanges = 0;
  HttpManager().AddEventListener(EventType::CONFIG, pellumo::EventListener::Keyed(&configs, [&](const pellumo::BaseEvent&) { ++configs; }));
  HttpManager().AddEventListener(EventType::SIGN_CONFIG,
                                 pellumo::EventListener::Keyed(&signWeeks, [&](const pellumo::BaseEvent&) { ++signWeeks; }));
  engine::ScopedConnection watch = HttpManager().ServerDayChanged().Add([&] { ++dayChanges; });

  // A minute before midnight nothing is asked for.
  Advance(60);
  driver_->RunSeconds(2);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(configs, 0);

  // 00:01: the new day's records.
  Advance(120);
  ASSERT_TRUE(RunUntil([&] { return dayChanges == 1 && HttpManager().InFlight() == 0; }, 15)) << "no new day seen";
  driver_->RunFrames(2);
  EXPECT_EQ(configs, 1);
  EXPECT_EQ(signWeeks, 1);
  EXPECT_EQ(HttpManager().ConfigData()->server_day, day + 1);
  EXPECT_EQ(HttpManager().ConfigData()->gift_status, (std::vector<int>{0, 0, 0})) << "the boxes start again";
  EXPECT_EQ(GiftShown(1), 0) << "the hub's box is no longer ready";
  EXPECT_EQ(HttpManager().ConfigData()->sign_status, 1);
  EXPECT_EQ(SignIcon(), "Texture/icon_sign") << "today's sign-in is there to claim";
  EXPECT_EQ(HttpManager().AdBannerConfig()->ad_prop_reward.reward_count, 1) << "the lantern ad is back";
  ASSERT_NE(HttpManager().SignConfigData(), nullptr);

  // Once: the rest of the day asks for nothing more.
  Advance(3600);
  driver_->RunSeconds(3);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(configs, 1);
  EXPECT_EQ(dayChanges, 1);
}

}  // namespace
