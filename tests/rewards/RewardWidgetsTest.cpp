/*
 * Drives the reward dialog, the reward animation and the coin, lantern and avatar components
 * inside a launched game and checks what the player would see. A test launches the game, puts a
 * component on the UI with BootOnUi or asks ModuleManager for a panel, then reads labels,
 * visibility and positions by node path. Component values come from the shared config: a test
 * changes config() or lets the server answer a request, and an event then makes the component
 * refresh. Labels roll and panels hide over several frames, so the driver has to run the game for
 * a while before the final state can be read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/HubFixture.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "core/state/PlayerStateManager.h"
#include "core/panels/PopMessageUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "hub/rewards/CoinComponent.h"
#include "hub/rewards/RewardAlertPanel.h"
#include "hub/rewards/RewardAnimationPanel.h"
#include "tests/support/LoopbackHttpServer.h"

namespace hubtest {
namespace {

using pellumo::EventType;
using pellumo::ModuleManager;
using pellumo::ModuleType;
using pellumo::RewardAnimationType;

class RewardWidgetsTest : public HubFixture {
 protected:
  pellumo::RewardAnimationPanel* Animation() {
    return ModuleManager::Instance().Get<pellumo::RewardAnimationPanel>(ModuleType::RewardAnimationPanel);
  }
  // A missing node fails the test without stopping it: the path is reported and an empty string
  // comes back, so the caller's own comparison still runs and no absent value is read.
  std::string TextOf(const std::string& path) {
    auto state = driver_->Read(path);
    EXPECT_TRUE(state) << path;
    return state ? state.value().text : "";
  }
  // Seconds from the request until the animation panel is hidden again (at most 10).
  float SecondsShown(RewardAnimationType type) {
    ModuleManager::Instance().Show(ModuleType::RewardAnimationPanel, type);
    // Unscaled time does not slow down with timeScale, so a clip at half game speed measures twice
    // as long. RunUntil's result is not looked at here; a panel that stays open shows up as a
    // duration far from the one the caller expects.
    const double start = engine_->time().unscaledTime;
    driver_->RunUntil([this] { return !PanelVisible(ModuleType::RewardAnimationPanel); });
    return static_cast<float>(engine_->time().unscaledTime - start);
  }
};

TEST_F(RewardWidgetsTest, TheRewardDialogShowsItsTextAndCoinsAndCollectRunsTheActionOnce) {
  ASSERT_TRUE(Launch());
  int collected = 0;
  // The action counts through a reference to the local variable, so this payload must not outlive
  // the test body. It is shown twice below, which lets the count tell a second collect from a mere
  // close.
  pellumo::RewardAlertData data{"You have finished 2 offer wall mission.", 150, [&] { ++collected; }};
  ModuleManager::Instance().Show(ModuleType::RewardAlertPanel, data);
  driver_->RunSeconds(0.3f);
  const std::string dialog = "Main/UICanvas/RewardAlertPanel/baseUI/";
  EXPECT_EQ(TextOf(dialog + "Content/Message"), "You have finished 2 offer wall mission.");
  EXPECT_EQ(TextOf(dialog + "Content/Amount"), "x150");
  Screenshot("hub_reward_dialog");
  ASSERT_TRUE(driver_->Tap(dialog + "Buttons/OkBtn"));
  driver_->RunSeconds(0.3f);
  EXPECT_EQ(collected, 1);
  EXPECT_FALSE(PanelVisible(ModuleType::RewardAlertPanel));

  // Closing only closes; the next collect runs the new payload's action, and an empty one is fine.
  ModuleManager::Instance().Show(ModuleType::RewardAlertPanel, data);
  driver_->RunSeconds(0.3f);
  ASSERT_TRUE(driver_->Tap(dialog + "CloseBtn"));
  driver_->RunSeconds(0.3f);
  EXPECT_EQ(collected, 1);
  ModuleManager::Instance().Show(ModuleType::RewardAlertPanel, pellumo::RewardAlertData{"", 0, nullptr});
  driver_->RunSeconds(0.3f);
  EXPECT_EQ(TextOf(dialog + "Content/Amount"), "x0");
  ASSERT_TRUE(driver_->Tap(dialog + "Buttons/OkBtn"));
  driver_->RunSeconds(0.3f);
  // Had the panel kept the action of the payload shown before, this tap would have raised the
  // count to 2.
  EXPECT_EQ(collected, 1);
  EXPECT_FALSE(PanelVisible(ModuleType::RewardAlertPanel));
}

TEST_F(RewardWidgetsTest, EachRewardClipPlaysOnceAtItsSpeedAndThePanelHidesWhenItCompletes) {
  ASSERT_TRUE(Launch());
  struct Case {
    RewardAnimationType type;
    const char* clip;
    float timeScale;
    // The speed of the whole game, which multiplies with the clip's own speed above.
    float gameTimeScale;
  } cases[] = {{RewardAnimationType::COIN, "coin", 0.8f, 1},
               {RewardAnimationType::LANTERN, "lantern", 1, 1},
               {RewardAnimationType::ENERGY, "energy", 1, 1},
               {RewardAnimationType::COIN, "coin", 0.8f, 0.5f}};
  const float clipSeconds = 1.75f;  // the length of each clip in resources/animations/RewardAnimation.json
  for (const auto& c : cases) {
    // The game speed has to be set before the panel is shown, since SecondsShown measures the
    // whole run of the clip. The second coin case differs from the first in this value alone.
    engine_->time().timeScale = c.gameTimeScale;
    const float shown = SecondsShown(c.type);
    EXPECT_EQ(Animation()->playedClip(), c.clip);
    EXPECT_FLOAT_EQ(Animation()->playedTimeScale(), c.timeScale);
    // Both speeds stretch the clip: coins take 1.75 / 0.8 = 2.1875 s at normal game speed and
    // 4.375 s at half speed, while the lantern and energy clips take 1.75 s.
    const float expected = clipSeconds / c.timeScale / c.gameTimeScale;
    // The panel can be seen to hide only on a frame, so the measured time may be late by a little;
    // 2.5 / 60 allows about 0.042 s, two and a half frames at 60 frames a second.
    EXPECT_NEAR(shown, expected, 2.5f / 60) << c.clip << " at game speed " << c.gameTimeScale;
  }
  // The last case leaves the game at half speed, so normal speed is put back.
  engine_->time().timeScale = 1;
}

TEST_F(RewardWidgetsTest, ASecondRequestWhilePlayingIsDroppedAndNoTypeHidesAtOnce) {
  ASSERT_TRUE(Launch());
  auto& mm = ModuleManager::Instance();
  mm.Show(ModuleType::RewardAnimationPanel, RewardAnimationType::COIN);
  mm.Show(ModuleType::RewardAnimationPanel, RewardAnimationType::LANTERN);
  // One second is well inside the coin clip's 2.1875 s, so the panel is still playing when the
  // clip name is read. A lantern request that had replaced the coins would show here.
  driver_->RunSeconds(1.0f);
  EXPECT_EQ(Animation()->playedClip(), "coin");
  ASSERT_TRUE(driver_->RunUntil([this] { return !PanelVisible(ModuleType::RewardAnimationPanel); }));
  EXPECT_EQ(Animation()->playedClip(), "coin") << "the lantern request was not kept for later";

  // The payload has a type the panel cannot play. Two frames are enough for it to be hidden again,
  // and the lantern request that follows proves that the refused one did not leave the panel busy.
  mm.Show(ModuleType::RewardAnimationPanel, std::string("not a reward type"));
  driver_->RunFrames(2);
  EXPECT_FALSE(PanelVisible(ModuleType::RewardAnimationPanel));
  mm.Show(ModuleType::RewardAnimationPanel, RewardAnimationType::LANTERN);
  driver_->RunFrames(2);
  EXPECT_TRUE(PanelVisible(ModuleType::RewardAnimationPanel));
  EXPECT_EQ(Animation()->playedClip(), "lantern");
}

TEST_F(RewardWidgetsTest, CoinsFlyIntoTheTopMostCoinCounterOnScreen) {
  ASSERT_TRUE(Launch());
  ASSERT_NE(BootOnUi({{"template", "UI/AssetSheetHub"}}), nullptr);
  // Without a coin counter of our own the coins head for the standard top bar's coin.
  ModuleManager::Instance().Show(ModuleType::RewardAnimationPanel, RewardAnimationType::COIN);
  // Still before the end of the coin clip at 2.1875 s, so the picture is taken while the panel is
  // showing.
  driver_->RunSeconds(1.45f);
  Screenshot("hub_reward_animation_coins");
  ASSERT_TRUE(driver_->RunUntil([this] { return !PanelVisible(ModuleType::RewardAnimationPanel); }));
  engine::Node* hubCoin = driver_->Find("Main/UICanvas/AssetSheetHub/TopBar/CoinGroup/Icon");
  // Read after the panel has hidden: the pieces stay in the tree at the place where the clip left
  // them, so their end position can be compared with the target. World positions are needed
  // because the two nodes have different parents.
  engine::Node* piece = driver_->Find("Main/UICanvas/RewardAnimationPanel/Coin/Burst/p7");
  ASSERT_TRUE(hubCoin && piece);
  EXPECT_NEAR(piece->worldPosition().x, hubCoin->worldPosition().x, 1.0f);
  EXPECT_NEAR(piece->worldPosition().y, hubCoin->worldPosition().y, 1.0f);

  // A live coin counter somewhere else on top takes the coins.
  engine::Node* counter = BootOnUi({{"template", "Component/CoinCounter"},
                                    {"rect", {{"anchor", "bottom"}, {"pos", {120, 300}}}}});
  ASSERT_NE(counter, nullptr);
  ModuleManager::Instance().Show(ModuleType::RewardAnimationPanel, RewardAnimationType::COIN);
  ASSERT_TRUE(driver_->RunUntil([this] { return !PanelVisible(ModuleType::RewardAnimationPanel); }));
  const engine::Vec2 icon = counter->Find("Icon")->worldPosition();
  // Two pieces of the burst are sampled, and both must have ended within one unit of the new
  // counter's icon, not at the top bar's coin used in the first half.
  for (const char* p : {"p1", "p12"}) {
    engine::Node* n = driver_->Find(std::string("Main/UICanvas/RewardAnimationPanel/Coin/Burst/") + p);
    EXPECT_NEAR(n->worldPosition().x, icon.x, 1.0f) << p;
    EXPECT_NEAR(n->worldPosition().y, icon.y, 1.0f) << p;
  }
}

TEST_F(RewardWidgetsTest, TheCoinCounterRollsToEveryNewBalanceAndToastsWhatWasAdded) {
  // The start balance and the rate are given to the server before the launch, so the counter finds
  // them when it appears: 1234 coins at 1000 to the dollar are 1.234, shown as "$ 1.23".
  StartServer({{"player", {{"start_coin", 1234}}}, {"rate", {{"rate", 1000}, {"unit", "$"}}}});
  ASSERT_TRUE(Launch());
  engine::Node* counter = BootOnUi({{"template", "Component/CoinCounter"}});
  ASSERT_NE(counter, nullptr);
  const std::string root = "Main/UICanvas/CoinCounter/";
  EXPECT_EQ(TextOf(root + "Value"), "1234") << "set at once when the counter appears";
  EXPECT_TRUE(driver_->Read(root + "CashGroup").value().activeInHierarchy);
  EXPECT_EQ(TextOf(root + "CashGroup/Value"), "$ 1.23");
  auto& toasts = pellumo::PopMessageUtil::Instance();
  EXPECT_EQ(toasts.showingCount(), 0u);

  // A rewarded video's coins: the server's answer raises UPDATE_COIN with the coins added.
  http().RequestAdBannerReward(pellumo::RewardTypeSend::AD_REWARD);
  ASSERT_TRUE(driver_->RunUntil([this] { return http().InFlight() == 0; }));
  // The size of the reward is the server's choice, so it is worked out from the new balance. The
  // check that it is above 0 keeps the toast and rolling checks from passing on an unchanged
  // balance.
  const int added = config().coin - 1234;
  ASSERT_GT(added, 0);
  EXPECT_EQ(toasts.showingCount(), 1u);
  // The toast is expected as the last child of the UI layer, so nothing else may be added to that
  // layer between the answer and this line.
  const engine::Node* toast = pellumo::Main::Instance()->UILayer()->children().back().get();
  EXPECT_EQ(toast->Find("Text")->GetComponent<engine::Text>()->text(), "+" + std::to_string(added));
  // Three frames are enough for the roll to have begun and too few for it to finish, so the label
  // must lie strictly between the old and the new balance.
  driver_->RunFrames(3);
  const long long midway = std::atoll(TextOf(root + "Value").c_str());
  EXPECT_GT(midway, 1234);
  EXPECT_LT(midway, config().coin) << "the balance rolls up";
  driver_->RunSeconds(1.2f);
  EXPECT_EQ(TextOf(root + "Value"), std::to_string(config().coin));
  // The amount is not known in advance, so the label is compared with the component's own
  // formatting of the final balance.
  EXPECT_EQ(TextOf(root + "CashGroup/Value"), pellumo::CoinComponent::CashText(config().coin, 1000, "$"));

  // Updates without a value, or with 0, roll the label and toast nothing.
  driver_->RunSeconds(2.0f);
  // The earlier toast must be gone first, or the counts below could not show that the next two
  // updates add none.
  ASSERT_EQ(toasts.showingCount(), 0u);
  config().coin = 40;
  http().DispatchEvent(EventType::UPDATE_COIN, 0);
  config().coin = 41;
  // Sent with no frame run since the update to 40, so the second roll starts while the first is
  // pending. The label must end on the latest balance, 41, and not stop at 40.
  http().DispatchEvent(EventType::UPDATE_COIN);
  EXPECT_EQ(toasts.showingCount(), 0u);
  driver_->RunSeconds(1.2f);
  EXPECT_EQ(TextOf(root + "Value"), "41");
}

TEST_F(RewardWidgetsTest, TheLanternCounterShowsTheLanternsAndRollsToEachNewCount) {
  ASSERT_TRUE(Launch());
  ASSERT_NE(BootOnUi({{"template", "Component/LanternCounter"}}), nullptr);
  const std::string value = "Main/UICanvas/LanternCounter/Value";
  EXPECT_EQ(TextOf(value), std::to_string(config().prop)) << "set at once when the counter appears";
  // Lanterns from a rewarded video: the answer raises UPDATE_LANTERN.
  const int before = config().prop;
  http().RequestAdBannerReward(pellumo::RewardTypeSend::LANTERN_REWARD);
  ASSERT_TRUE(driver_->RunUntil([this] { return http().InFlight() == 0; }));
  // Without a real increase the label check below would pass even if the counter ignored the
  // event.
  ASSERT_GT(config().prop, before);
  driver_->RunSeconds(1.2f);
  EXPECT_EQ(TextOf(value), std::to_string(config().prop));
  // A new configuration (the login's answer, say) is followed too, down as well as up.
  config().prop = 2;
  http().DispatchEvent(EventType::CONFIG);
  driver_->RunSeconds(1.2f);
  EXPECT_EQ(TextOf(value), "2");
}

TEST_F(RewardWidgetsTest, TheCashValueFollowsTheRateAndWhetherWithdrawalsAreOpen) {
  ASSERT_TRUE(Launch());
  ASSERT_NE(BootOnUi({{"template", "Component/CoinCounter"}}), nullptr);
  const std::string cash = "Main/UICanvas/CoinCounter/CashGroup";
  // The rows depend on their order, because a row that hides the group or has no rate expects the
  // text left by the row before: "$ 1.23" from 1226 coins carries through the next three. The
  // 1.225 row needs the tie decided on the decimal value; the nearest double lies slightly above
  // 1.225, and rounding that would give 1.23.
  struct Case {
    int coin;
    int rate;
    bool open;
    bool shown;
    const char* text;  // of the cash label afterwards
  } cases[] = {
      {1234, 1000, true, true, "$ 1.23"},
      {1235, 1000, true, true, "$ 1.24"},   // 1.235: the half goes to the even 1.24
      {1225, 1000, true, true, "$ 1.22"},   // 1.225: the half goes to the even 1.22
      {1226, 1000, true, true, "$ 1.23"},
      {0, 1000, true, false, "$ 1.23"},     // no coins: hidden, the label left alone
      {5000, 1000, false, false, "$ 1.23"}, // withdrawals closed: hidden and not recomputed
      {5000, 0, true, true, "$ 1.23"},      // no rate: nothing to convert, the label stays
      {500000, 500000, true, true, "$ 1.00"},
  };
  for (const auto& c : cases) {
    config().coin = c.coin;
    config().rate.rate = c.rate;
    http().AppCommonConfig()->withdraw.enable = c.open;
    // The values are changed behind the component's back; the event is what makes it read them
    // again.
    http().DispatchEvent(EventType::CONFIG);
    driver_->RunFrames(1);
    EXPECT_EQ(driver_->Read(cash).value().activeInHierarchy, c.shown) << c.coin << " at " << c.rate;
    EXPECT_EQ(TextOf(cash + "/Value"), c.text) << c.coin << " at " << c.rate;
  }
  // A negative rate gives an empty text, with no division done for show.
  EXPECT_EQ(pellumo::CoinComponent::CashText(7, -5, "$"), "");
  // 123456789 / 3 is exactly 41152263, too large for a float to hold exactly, so the expected text
  // also pins the precision. No thousands separators are added.
  EXPECT_EQ(pellumo::CoinComponent::CashText(123456789, 3, "€"), "€ 41152263.00");
}

TEST_F(RewardWidgetsTest, TappingTheCoinCounterOpensWithdrawalsOnlyWhereAllowedAndOpen) {
  ASSERT_TRUE(Launch());
  // The two counters get their own names and lie 400 units apart, so each has its own path and a
  // tap meets the intended one.
  ASSERT_NE(BootOnUi({{"template", "Component/CoinCounter"}, {"name", "Plain"}, {"rect", {{"pos", {0, 200}}}}}), nullptr);
  ASSERT_NE(BootOnUi({{"template", "Component/CoinCounter"}, {"name", "Allowed"}, {"rect", {{"pos", {0, -200}}}},
                      {"overrides", {{{"path", ""}, {"type", "CoinComponent"}, {"allowClick", true}}}}}),
            nullptr);
  // The first row lacks only the permission to click and the second only open withdrawals. The row
  // that opens the panel comes last because the check asks whether the module exists at all, and
  // one created earlier would spoil the rows after it.
  struct Case {
    const char* counter;
    bool open;
    bool opens;
  } cases[] = {{"Plain", true, false}, {"Allowed", false, false}, {"Allowed", true, true}};
  for (const auto& c : cases) {
    http().AppCommonConfig()->withdraw.enable = c.open;
    ASSERT_TRUE(driver_->Tap(std::string("Main/UICanvas/") + c.counter));
    EXPECT_EQ(ModuleManager::Instance().GetModule(ModuleType::CashOutPanel) != nullptr, c.opens)
        << c.counter << ", withdrawals open " << c.open;
  }
}

TEST_F(RewardWidgetsTest, TheAvatarPrefersTheServersPictureThenFacebooksThenTheDefault) {
  std::ifstream png(std::string(PELLUMO_SOURCE_DIR) + "/tests/engine/data/pattern.png", std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being read as a function
  // declaration.
  const std::string picture((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(picture.empty());
  // Every address answers with the same picture, so the tests below tell the sources apart by URL.
  // The handler refers to the picture's bytes, which are declared before the server and so outlive
  // it.
  testsupport::LoopbackHttpServer pictures([&](const testsupport::SeenRequest&) {
    return testsupport::Reply{200, picture, {{"Content-Type", "image/png"}}};
  });
  ASSERT_TRUE(Launch());
  config().avatar.clear();
  engine::Node* avatar = BootOnUi({{"template", "Component/Avatar"}});
  ASSERT_NE(avatar, nullptr);
  auto* image = avatar->Find("Icon")->GetComponent<engine::Image>();
  EXPECT_EQ(image->spriteName(), "Texture/defaultPlayerIcon");

  // The sprite takes the URL as its name once the picture is in place, which is what the wait
  // looks for. The icon must keep its 50 by 50 size whatever the size of the downloaded picture.
  auto waitForPicture = [&](const std::string& url) {
    EXPECT_TRUE(driver_->RunUntil([&] { return image->spriteName() == url; })) << url;
    EXPECT_EQ(avatar->Find("Icon")->size(), (engine::Vec2{50, 50}));
  };
  pellumo::PlayerStateManager::Instance().SetFBPicture(pictures.Url("/fb.png"));
  http().DispatchEvent(EventType::UPDATE_AVATAR);
  waitForPicture(pictures.Url("/fb.png"));

  // Facebook's picture stays set, so both sources are available and the order of preference
  // decides.
  config().avatar = pictures.Url("/avatar.png");
  http().DispatchEvent(EventType::UPDATE_AVATAR);
  waitForPicture(pictures.Url("/avatar.png"));
  EXPECT_EQ(pictures.Requests().back().target, "/avatar.png") << "the server's picture wins over Facebook's";

  ASSERT_TRUE(driver_->Tap("Main/UICanvas/Avatar"));
  EXPECT_TRUE(PanelVisible(ModuleType::LeftFloatPanel));
  EXPECT_EQ(host_->Reports().back(), (testsupport::RecordingHost::Report{"PellumoPage", "ga_game_me", "type=tab"}));
}

}  // namespace
}  // namespace hubtest
