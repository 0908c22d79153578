// The daily sign-in played end to end against the real server: the week, the reward dialog with
// today's and tomorrow's rewards, and the plain and multiplied claims.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/panels/PopMessageUtil.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "hub/sign/SignPanel.h"
#include "hub/sign/SignRewardPanel.h"
#include "tests/support/GameClientFixture.h"

using pellumo::EventListener;
using pellumo::EventType;
using pellumo::ModuleType;

namespace {

const std::string kWeek = "Main/UICanvas/SignPanel/baseUI/";
const std::string kReward = "Main/UICanvas/SignRewardPanel/baseUI/";

class SignInTest : public gametest::GameClientFixture {
 protected:
  void SetUp() override {
    GameClientFixture::SetUp();
    // Day 1 coins only, day 2 lanterns only, day 7 coins and lanterns with a triple ad.
    config_.sign.days = {{100, 0, 2}, {0, 2, 2}, {200, 0, 2}, {0, 3, 2}, {300, 0, 2}, {200, 3, 2}, {50, 2, 3}};
    StartServer();
    LaunchClient();
  }
  void LaunchClient() {
    Launch();
    ASSERT_TRUE(RunChain());
    HttpManager().AddEventListener(EventType::SIGN_REWARD,
                                   EventListener::Keyed(this, [this](const pellumo::BaseEvent&) { ++signRewards_; }));
  }
  // The player signed days 1 to 6 on the six days before today; a new launch reads the week.
  void MakeTodayDaySeven() {
    EditPlayer([this](pellumo::server::PlayerRow& p) {
      p.sign_date = Today() - 1;
      p.sign_day = 6;
    });
    LaunchClient();
  }
  void OpenWeek() {
    pellumo::ModuleManager::Instance().Show(ModuleType::SignPanel, {}, true);
    ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::SignPanel); }));
    Pop();
  }
  void Pop() { driver_->RunSeconds(0.4f); }
  engine::TestDriver::NodeState Read(const std::string& path) {
    auto read = driver_->Read(path);
    EXPECT_TRUE(read) << path;
    return read ? read.value() : engine::TestDriver::NodeState{};
  }
  std::string Day(int day, const char* child) { return kWeek + "Content/Days/Day" + std::to_string(day) + "/" + child; }

  int signRewards_ = 0;
};

TEST_F(SignInTest, TheWeekWithDaySevenTodayOffersDayOneAsTomorrow) {
  MakeTodayDaySeven();
  OpenWeek();
  for (int day = 1; day <= 7; ++day) {
    SCOPED_TRACE(day);
    EXPECT_EQ(Read(Day(day, "Day")).text, "Day " + std::to_string(day));
    EXPECT_EQ(Read(Day(day, "Signed")).activeInHierarchy, day < 7);
    EXPECT_EQ(Read(Day(day, "Today")).activeInHierarchy, day == 7);
  }
  // Each kind of day by its icon and amount: coins, lanterns, both (the gift, no amount).
  struct Row {
    int day;
    const char* icon;
    const char* amount;
  };
  for (const Row& r : {Row{1, "Texture/signCoinIcon", "x100"}, Row{2, "Texture/signLightIcon", "x2"},
                       Row{7, "Texture/signGiftIcon", ""}}) {
    SCOPED_TRACE(r.day);
    EXPECT_EQ(Read(Day(r.day, "Icon")).sprite, r.icon);
    EXPECT_EQ(Read(Day(r.day, "Amount")).text, r.amount);
    EXPECT_EQ(driver_->Find(Day(r.day, "Icon"))->size(), (engine::Vec2{96, 96})) << "the icon at its own size";
  }
  EXPECT_FALSE(driver_->Find(kWeek + "Buttons/SignBtn")->GetComponent<engine::Image>()->gray());
  driver_->RunSeconds(0.3f);  // the sign-in card
  Screenshot("sign/week");

  Tap(kWeek + "Buttons/SignBtn");
  driver_->RunFrames(2);
  EXPECT_FALSE(Visible(ModuleType::SignPanel)) << "the week hides on signing";
  ASSERT_TRUE(Visible(ModuleType::SignRewardPanel));
  Pop();
  // Today, day 7: two slots, coins then lanterns; the ad multiplies by 3.
  EXPECT_EQ(Read(kReward + "Content/Today/rewardItem1/Amount").text, "x50");
  EXPECT_EQ(Read(kReward + "Content/Today/rewardItem1/Icon").sprite, "Texture/signCoinIcon");
  EXPECT_TRUE(Read(kReward + "Content/Today/rewardItem2").activeInHierarchy);
  EXPECT_EQ(Read(kReward + "Content/Today/rewardItem2/Amount").text, "x2");
  EXPECT_EQ(Read(kReward + "Content/Today/rewardItem2/Icon").sprite, "Texture/signLightIcon");
  EXPECT_EQ(Read(kReward + "Buttons/MultipleBtn/Multiple").text, " x3");
  // Tomorrow wraps to day 1: coins only, one slot.
  EXPECT_EQ(Read(kReward + "Content/Tomorrow/rewardItem1/Amount").text, "x100");
  EXPECT_EQ(Read(kReward + "Content/Tomorrow/rewardItem1/Icon").sprite, "Texture/signCoinIcon");
  EXPECT_FALSE(Read(kReward + "Content/Tomorrow/rewardItem2").activeInHierarchy);
  Screenshot("sign/reward_dialog");
}

TEST_F(SignInTest, ClosingTheRewardDialogClaimsThePlainRewardOnce) {
  const int coins = HttpManager().ConfigData()->coin;
  EXPECT_TRUE(HttpManager().IsShowSign());
  const size_t mark = ReportMark();
  OpenWeek();
  Tap(kWeek + "Buttons/SignBtn");
  Pop();
  ASSERT_TRUE(Visible(ModuleType::SignRewardPanel));
  Tap(kReward + "CloseBtn");
  EXPECT_FALSE(Visible(ModuleType::SignRewardPanel)) << "the dialog hides before the claim";
  ASSERT_TRUE(Settle());
  EXPECT_EQ(signRewards_, 1);
  EXPECT_EQ(HttpManager().ConfigData()->coin, coins + 100) << "day 1's coins, not multiplied";
  EXPECT_EQ(HttpManager().ConfigData()->sign_status, 0);
  EXPECT_FALSE(HttpManager().IsShowSign());
  EXPECT_EQ(HttpManager().SignConfigData()->front().status, 2);
  EXPECT_EQ(Reports({"Signpage", "RewardResult"}, mark),
            (std::vector<std::string>{"Signpage ga_pv type=pv", "Signpage ga_signpage_sign type=tab",
                                      "RewardResult ga_result_close type=tab&way=sign"}));

  // The week again: day 1 signed, nothing to sign, the grey button only explains.
  Pop();
  OpenWeek();
  EXPECT_TRUE(Read(Day(1, "Signed")).activeInHierarchy);
  EXPECT_FALSE(Read(Day(1, "Today")).activeInHierarchy);
  EXPECT_TRUE(driver_->Find(kWeek + "Buttons/SignBtn")->GetComponent<engine::Image>()->gray());
  const size_t toasts = pellumo::PopMessageUtil::Instance().showingCount();
  Tap(kWeek + "Buttons/SignBtn");
  EXPECT_EQ(pellumo::PopMessageUtil::Instance().showingCount(), toasts + 1);
  driver_->RunFrames(2);
  EXPECT_FALSE(Visible(ModuleType::SignRewardPanel));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(signRewards_, 1);
  EXPECT_EQ(HttpManager().ConfigData()->coin, coins + 100);
}

TEST_F(SignInTest, TheVisibleClaimButtonTakesThePlainRewardAsClosingDoes) {
  const int coins = HttpManager().ConfigData()->coin;
  const size_t mark = ReportMark();
  OpenWeek();
  Tap(kWeek + "Buttons/SignBtn");
  Pop();
  ASSERT_TRUE(Visible(ModuleType::SignRewardPanel));
  Tap(kReward + "Buttons/ClaimBtn");
  EXPECT_FALSE(Visible(ModuleType::SignRewardPanel));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(signRewards_, 1);
  EXPECT_EQ(HttpManager().ConfigData()->coin, coins + 100) << "day 1's coins, not multiplied";
  EXPECT_EQ(Reports({"RewardResult"}, mark), (std::vector<std::string>{"RewardResult ga_result_close type=tab&way=sign"}));
}

TEST_F(SignInTest, TheMultiplierAdClaimsTheRewardTimesTheDaysMultiple) {
  const int coins = HttpManager().ConfigData()->coin;
  OpenWeek();
  Tap(kWeek + "Buttons/SignBtn");
  Pop();
  const size_t mark = ReportMark();
  Tap(kReward + "Buttons/MultipleBtn");
  EXPECT_EQ(Reports({"RewardResult"}, mark), (std::vector<std::string>{"RewardResult ga_result_adsreward type=tab&way=2"}));
  // The video plays; the dialog stays until the claim's answer has come.
  ASSERT_TRUE(RunUntil([this] { return signRewards_ == 1; })) << "the rewarded video never paid";
  driver_->RunFrames(2);
  EXPECT_FALSE(Visible(ModuleType::SignRewardPanel));
  EXPECT_EQ(HttpManager().ConfigData()->coin, coins + 200) << "day 1's 100 coins times 2";
  EXPECT_EQ(HttpManager().ConfigData()->sign_status, 0);
}

TEST_F(SignInTest, TheHubOpensAPendingSignInAndItsButtonTurnsSignedAfterTheClaim) {
  const std::string signButton = "Main/UICanvas/MainPanel/Body/Buttons/Sign";
  // A new account's first hub does not push the week; the button shows that one is pending.
  pellumo::ModuleManager::Instance().Show(ModuleType::MainPanel);
  Settle();
  EXPECT_FALSE(Visible(ModuleType::SignPanel));
  EXPECT_EQ(Read(signButton).sprite, "Texture/icon_sign");

  // The next launch of the same install: the hub opens the week by itself.
  LaunchClient();
  pellumo::ModuleManager::Instance().Show(ModuleType::MainPanel);
  ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::SignPanel); }));
  EXPECT_EQ(Read(signButton).sprite, "Texture/icon_sign");
  Pop();
  Tap(kWeek + "Buttons/SignBtn");
  Pop();
  Tap(kReward + "CloseBtn");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(signRewards_, 1);
  EXPECT_EQ(Read(signButton).sprite, "Texture/icon_sign_done");
}

}  // namespace
