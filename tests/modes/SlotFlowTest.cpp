// The slot machine played end to end against the real server from the hub's gift boxes: a gift box opens it, the free spin
// comes first, the reels land on the server's symbols, and prizes are claimed plain or multiplied.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/GameClientFixture.h"
#include "host/desktop/RewardedVideoSimulator.h"
#include "core/panels/PopMessageUtil.h"
#include "core/panels/AlertPanel.h"
#include "core/bus/EventDispatcher.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "modes/slot/GiftComponent.h"
#include "modes/slot/ReceiveSlotRewardAlertPanel.h"
#include "modes/slot/SlotPanel.h"
#include "modes/slot/SlotRotateComponent.h"

using pellumo::EventListener;
using pellumo::EventType;
using pellumo::ModuleType;

namespace {

const std::string kPanel = "Main/UICanvas/SlotPanel/";
const std::string kPrize = "Main/UICanvas/ReceiveSlotRewardAlertPanel/";

class SlotFlowTest : public gametest::GameClientFixture {
 protected:
  void SetUp() override {
    GameClientFixture::SetUp();
    // The free spin always pays box 1's small coins; ad spins always pay lanterns.
    config_.slot.free_weights = {{1, 100}};
    config_.slot.ad_weights = {{3, 100}};
    config_.slot.max_ad_count = 1;
    config_.slot.double_multiple = 3;  // not the usual 2: the prize dialog says what the server pays
    StartServer();
    Launch();
    ASSERT_TRUE(RunChain());
    // Five right answers so far: box 1 (threshold 5) is ready, boxes 2 and 3 are not.
    EditPlayer([](pellumo::server::PlayerRow& p) { p.gift_progress = 5; });
    HttpManager().RequestConfig();
    ASSERT_TRUE(Settle());
    auto bar = engine_->templates().Instantiate("Test/GiftBar", pellumo::Main::Instance()->UILayer());
    ASSERT_TRUE(bar) << bar.error().message;
    driver_->RunFrames(1);
    for (int i = 1; i <= 3; ++i)
      gifts_.push_back(driver_->Find(Gift(i))->GetComponent<pellumo::GiftComponent>());
    listen(pellumo::GlobalDispatcher::Instance(), EventType::SLOT_ROTATE_OVER, [this] {
      stopsSeenWithDialog_.push_back(Visible(ModuleType::ReceiveSlotRewardAlertPanel));
    });
    listen(pellumo::GlobalDispatcher::Instance(), EventType::UPDATE_GIFT, [this] { ++giftUpdates_; });
  }

  template <typename F>
  void listen(pellumo::EventDispatcher& d, EventType type, F f) {
    d.AddEventListener(type, EventListener::Keyed(this, [f](const pellumo::BaseEvent&) { f(); }, static_cast<int>(type)));
  }
  // A gift box of the hub's gift bar, or one of its parts.
  static std::string Gift(int box, const std::string& part = "") {
    return "Main/UICanvas/GiftBar/DailyGiftBox/Anchors/Anchor" + std::to_string(box) + "/Gift" +
           (part.empty() ? "" : "/" + part);
  }
  pellumo::SlotPanel* Panel() { return pellumo::ModuleManager::Instance().Get<pellumo::SlotPanel>(ModuleType::SlotPanel); }
  bool Active(const std::string& path) { return driver_->Read(path).value().activeInHierarchy; }
  std::string TextOf(const std::string& path) { return driver_->Read(path).value().text; }
  bool Grey(const std::string& path) { return driver_->Find(path)->GetComponent<engine::Image>()->gray(); }
  pellumo::server::PlayerRow ServerPlayer() {
    pellumo::server::PlayerRow row;
    EditPlayer([&row](pellumo::server::PlayerRow& p) { row = p; });
    return row;
  }
  // Runs until the third reel stopped (the spin's answer included).
  bool SpinToTheEnd() {
    return RunUntil([this] { return Panel()->OverCount() == 3 && !Panel()->IsStart(); }, 20);
  }
  // Lets a dialog finish its pop-in before its buttons are tapped.
  void Pop() { driver_->RunSeconds(0.4f); }

  std::vector<pellumo::GiftComponent*> gifts_;
  std::vector<bool> stopsSeenWithDialog_;
  int giftUpdates_ = 0;
};

TEST_F(SlotFlowTest, AReadyBoxOpensTheMachineAndOnlyTheFreeSpinsAnswerOpensTheBox) {
  // The boxes as their statuses draw them.
  EXPECT_EQ(driver_->Read(Gift(1, "Box")).value().sprite, "Texture/gift_1_open");
  EXPECT_TRUE(Active(Gift(1, "ReadyMark")));
  EXPECT_TRUE(gifts_[0]->IsShaking());
  EXPECT_EQ(driver_->Read(Gift(2, "Box")).value().sprite, "Texture/gift_2_normal");
  EXPECT_FALSE(Active(Gift(2, "ReadyMark")));
  EXPECT_FALSE(gifts_[1]->IsShaking());
  EXPECT_EQ(TextOf(Gift(2, "Count")), "10");

  // A box that is not ready does nothing; the ready one opens the machine for box index 0.
  const size_t mark = ReportMark();
  Tap(Gift(2));
  driver_->RunFrames(2);
  EXPECT_FALSE(Visible(ModuleType::SlotPanel));
  Tap(Gift(1));
  driver_->RunFrames(2);
  ASSERT_TRUE(Visible(ModuleType::SlotPanel));
  EXPECT_EQ(Panel()->BoxIndex(), 0);
  EXPECT_TRUE(Active(kPanel + "FreeBtn"));
  EXPECT_FALSE(Active(kPanel + "WatchBtn"));
  EXPECT_EQ(TextOf(kPanel + "Machine/Col2/Window/Strip/1/Amount"), "x50");
  EXPECT_EQ(TextOf(kPanel + "Machine/Col2/Window/Strip/2/Amount"), "x100");
  driver_->RunSeconds(0.3f);  // the screen's card
  Screenshot("slot/machine_idle");

  // The free spin: until its answer the box stays READY and no watch button is offered.
  Tap(kPanel + "FreeBtn");
  EXPECT_TRUE(Panel()->IsStart());
  EXPECT_EQ(HttpManager().ConfigData()->gift_status[0], 1);
  EXPECT_FALSE(Active(kPanel + "WatchBtn"));
  EXPECT_EQ(giftUpdates_, 0);
  ASSERT_TRUE(RunUntil([this] { return !Panel()->IsFirst(); }));
  EXPECT_EQ(HttpManager().ConfigData()->gift_status[0], 2);
  EXPECT_EQ(giftUpdates_, 1);
  EXPECT_TRUE(Active(kPanel + "WatchBtn"));
  EXPECT_FALSE(Active(kPanel + "FreeBtn"));
  EXPECT_TRUE(Grey(kPanel + "WatchBtn")) << "the watch button is grey while the reels turn";
  auto* watchGroup = driver_->Find(kPanel + "WatchBtn")->GetComponent<engine::CanvasGroup>();
  EXPECT_LT(watchGroup->alpha(), 1.0f) << "and faded, so it reads as waiting";
  // The server took it as the box's free spin: the box is used, no ad spin was counted.
  const pellumo::server::PlayerRow p = ServerPlayer();
  EXPECT_EQ(p.gift_opened & 1, 1);
  // The gift bar redrew on UPDATE_GIFT: box 1 is done.
  EXPECT_TRUE(Active(Gift(1, "DoneMark")));
  EXPECT_FALSE(gifts_[0]->IsShaking());

  // Closing while the reels turn does nothing.
  driver_->RunSeconds(0.8f);
  Screenshot("slot/machine_spinning");
  const int exits = pellumo::PlayerStateManager::Instance().ExitSlotAdShowGap();
  Tap(kPanel + "CloseBtn");
  EXPECT_TRUE(Visible(ModuleType::SlotPanel));
  EXPECT_EQ(pellumo::PlayerStateManager::Instance().ExitSlotAdShowGap(), exits);

  // Three stops, each reel on its symbol, and the prize dialog only after the third.
  ASSERT_TRUE(SpinToTheEnd());
  EXPECT_EQ(stopsSeenWithDialog_, (std::vector<bool>{false, false, false}));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(Panel()->Reel(k)->PayLineNumber(), 1) << "reel " << k;
  EXPECT_FALSE(Grey(kPanel + "WatchBtn"));
  EXPECT_FLOAT_EQ(watchGroup->alpha(), 1.0f);
  ASSERT_TRUE(Visible(ModuleType::ReceiveSlotRewardAlertPanel));
  EXPECT_EQ(Panel()->Reward().reward_type, 1);
  EXPECT_EQ(Panel()->Reward().reward, 50);
  // The prize lights the pay line a few times, then the line rests dark.
  auto* flash = driver_->Find(kPanel + "Machine/Payline/WinFlash")->GetComponent<engine::CanvasGroup>();
  float brightest = 0;
  for (int f = 0; f < 30; ++f) {
    driver_->RunFrames(1);
    brightest = std::max(brightest, flash->alpha());
  }
  EXPECT_GT(brightest, 0.9f);
  driver_->RunSeconds(1.5f);
  EXPECT_FLOAT_EQ(flash->alpha(), 0);
  EXPECT_EQ(TextOf(kPrize + "baseUI/Content/Amount"), "+50");
  EXPECT_EQ(driver_->Read(kPrize + "baseUI/Content/Icon").value().sprite, "Texture/icon_coin");
  Screenshot("slot/prize_dialog");

  EXPECT_EQ(Reports({"PellumoPage", "SlotsPage"}, mark),
            (std::vector<std::string>{"PellumoPage ga_game_clickgift type=tab&value=0", "SlotsPage ga_pv type=pv",
                                      "SlotsPage ga_slotsgame_freespin type=tab", "SlotsPage ga_slots_success type=task"}));

  // Closing the dialog claims the prize as it is.
  const int coins = HttpManager().ConfigData()->coin;
  int coinEvents = 0, added = 0;
  HttpManager().AddEventListener(EventType::UPDATE_COIN, EventListener::Keyed(&coinEvents, [&](const pellumo::BaseEvent& e) {
    ++coinEvents;
    if (const int* v = e.Get<int>()) added = *v;
  }));
  Tap(kPrize + "baseUI/CloseBtn");
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(Visible(ModuleType::ReceiveSlotRewardAlertPanel));
  EXPECT_EQ(Reports({"RewardResult"}, mark), (std::vector<std::string>{"RewardResult ga_result_close type=tab&way=slots"}));
  EXPECT_EQ(coinEvents, 1);
  EXPECT_EQ(added, 50);
  EXPECT_EQ(HttpManager().ConfigData()->coin, coins + 50);
  EXPECT_EQ(ServerPlayer().coin, coins + 50);
  // The screen's coin counter rolls up to the new balance.
  driver_->RunSeconds(2);
  EXPECT_EQ(TextOf(kPanel + "TopBar/CoinGroup/Value"), std::to_string(coins + 50));
}

TEST_F(SlotFlowTest, AnAdSpinsPrizeClaimedThroughTheDoublingAdPaysTwiceAndThenTheWatchButtonSaysTheDayIsUsed) {
  Tap(Gift(1));
  Tap(kPanel + "FreeBtn");
  ASSERT_TRUE(SpinToTheEnd());
  Pop();
  // The dialog's visible Claim takes the plain prize, as its close button does.
  const int coins = HttpManager().ConfigData()->coin;
  const size_t mark = ReportMark();
  Tap(kPrize + "baseUI/Buttons/ClaimBtn");
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(Visible(ModuleType::ReceiveSlotRewardAlertPanel));
  EXPECT_EQ(HttpManager().ConfigData()->coin, coins + 50) << "the prize as it is, not doubled";
  EXPECT_EQ(Reports({"RewardResult"}, mark), (std::vector<std::string>{"RewardResult ga_result_close type=tab&way=slots"}));
  Pop();

  // An ad-paid spin: the video plays, then the spin goes out and lands three lanterns.
  Tap(kPanel + "WatchBtn");
  ASSERT_TRUE(RunUntil([this] { return Panel()->IsStart(); })) << "the rewarded video never paid";
  ASSERT_TRUE(SpinToTheEnd());
  ASSERT_TRUE(Visible(ModuleType::ReceiveSlotRewardAlertPanel));
  EXPECT_EQ(Panel()->Reward().reward_type, 2);
  const int prize = Panel()->Reward().reward;
  EXPECT_EQ(prize, config_.slot.lantern_prize);
  Pop();
  EXPECT_EQ(driver_->Read(kPrize + "baseUI/Content/Icon").value().sprite, "Texture/lantern_icon");
  EXPECT_EQ(TextOf(kPrize + "baseUI/Buttons/WatchBtn/Label"), "Claim x3");
  const int lanterns = HttpManager().ConfigData()->prop;
  EXPECT_EQ(TextOf(kPanel + "TopBar/LanternGroup/Value"), std::to_string(lanterns));
  int lanternEvents = 0;
  HttpManager().AddEventListener(EventType::UPDATE_LANTERN,
                                 EventListener::Keyed(&lanternEvents, [&](const pellumo::BaseEvent&) { ++lanternEvents; }));
  Tap(kPrize + "baseUI/Buttons/WatchBtn");
  ASSERT_TRUE(RunUntil([this] { return !Visible(ModuleType::ReceiveSlotRewardAlertPanel); }));
  ASSERT_TRUE(Settle());
  Pop();
  EXPECT_EQ(lanternEvents, 1);
  EXPECT_EQ(HttpManager().ConfigData()->prop, lanterns + 3 * prize) << "claimed with is_double 1";
  EXPECT_EQ(ServerPlayer().prop, lanterns + 3 * prize);
  EXPECT_EQ(TextOf(kPanel + "TopBar/LanternGroup/Value"), std::to_string(lanterns + 3 * prize));

  // The day's only ad spin is used (the spin's answer said so): the watch button says so rather
  // than play a video whose spin the server would refuse.
  const int videos = engine_->System<pellumo::RewardedVideoSimulator>().showRequests();
  Tap(kPanel + "WatchBtn");
  driver_->RunSeconds(1);
  EXPECT_EQ(engine_->System<pellumo::RewardedVideoSimulator>().showRequests(), videos) << "no video";
  EXPECT_EQ(pellumo::PopMessageUtil::Instance().showingTexts(),
            std::vector<std::string>{"Advertising limit has been reached."});
  EXPECT_FALSE(Panel()->IsStart());
  EXPECT_FALSE(Visible(ModuleType::AlertPanel));
  const int exits = pellumo::PlayerStateManager::Instance().ExitSlotAdShowGap();
  Tap(kPanel + "CloseBtn");
  driver_->RunFrames(2);
  EXPECT_FALSE(Visible(ModuleType::SlotPanel));
  EXPECT_EQ(pellumo::PlayerStateManager::Instance().ExitSlotAdShowGap(), exits + 1);
}

TEST_F(SlotFlowTest, ASpinRequestThatFailsLeavesTheScreenIdle) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
  };
  const std::vector<Case> cases = {
      // Box 1 was opened meanwhile on another device: the server answers with an error code.
      {"refused by the server", [this] { EditPlayer([](pellumo::server::PlayerRow& p) { p.gift_opened |= 1; }); }},
      // No answer at all.
      {"server unreachable", [this] { server_->Stop(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tap(Gift(1));
    driver_->RunFrames(2);
    ASSERT_TRUE(Visible(ModuleType::SlotPanel));
    c.breakIt();
    Tap(kPanel + "FreeBtn");
    EXPECT_TRUE(Panel()->IsStart());
    ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::AlertPanel); }));
    driver_->RunFrames(2);
    EXPECT_FALSE(Panel()->IsStart()) << "the screen must not wait for reels that never start";
    EXPECT_TRUE(Panel()->IsFirst()) << "no spin was answered: the free spin is still offered";
    EXPECT_TRUE(Active(kPanel + "FreeBtn"));
    EXPECT_EQ(HttpManager().ConfigData()->gift_status[0], 1);
    Pop();
    Tap("Main/UICanvas/AlertPanel/baseUI/Buttons/OkBtn");
    Pop();
    // The player may leave; the screen closes.
    Tap(kPanel + "CloseBtn");
    driver_->RunFrames(2);
    EXPECT_FALSE(Visible(ModuleType::SlotPanel));
  }
}

TEST_F(SlotFlowTest, OpenedWithTheRequestFirstFlagTheScreenWaitsForTheSlotConfiguration) {
  EXPECT_EQ(HttpManager().SlotConfig(), nullptr) << "the gift boxes never ask for it";
  pellumo::ModuleManager::Instance().Show(ModuleType::SlotPanel, 0, true);
  EXPECT_FALSE(Visible(ModuleType::SlotPanel));
  ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::SlotPanel); }));
  ASSERT_NE(HttpManager().SlotConfig(), nullptr);
  EXPECT_EQ(HttpManager().SlotConfig()->max_ad_count, 1);
  EXPECT_EQ(HttpManager().SlotConfig()->ad_count, 0);
  EXPECT_EQ(Panel()->BoxIndex(), 0);
}

}  // namespace
