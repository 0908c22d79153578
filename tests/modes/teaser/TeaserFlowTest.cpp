// The teaser played against the real game server, as a player meets it: the level list, a level
// solved and paid, the last level, the gift spacing, tips bought once per level, skips, the
// doubling ad, the finger hint and the gift dialog's waiting skip button.

#include <algorithm>
#include <string>

#include "../QuizClientFixture.h"
#include "core/panels/AlertPanel.h"
#include "core/panels/ModuleManager.h"
#include "core/state/ConfigManager.h"
#include "core/util/Constant.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "host/AdMananger.h"
#include "host/desktop/RewardedVideoSimulator.h"
#include "modes/teaser/TeaserController.h"
#include "modes/teaser/TeaserLevelItem.h"
#include "modes/teaser/TeaserPanel.h"
#include "modes/teaser/TeaserPassPanel.h"

namespace quiztest {
namespace {

using pellumo::ModuleManager;
using pellumo::ModuleType;
using pellumo::TeaserController;

constexpr const char* kScreen = "Main/UICanvas/TeaserPanel";
constexpr const char* kList = "Main/UICanvas/TeaserChooseLevelPanel";
constexpr const char* kResultDialog = "Main/UICanvas/TeaserResultPanel";

class TeaserFlowTest : public QuizClientFixture {
 protected:
  void SetUp() override {
    QuizClientFixture::SetUp();
    ModuleManager::Instance();
  }
  void BootTeaser(const Json& overrides = Json::object()) {
    Boot(overrides);
    ModuleManager::Instance().AddEventListener(
        pellumo::EventType::SHOW, pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent& e) {
          if (const auto* type = e.Get<ModuleType>()) shown_.push_back(*type);
        }));
  }
  int TimesShown(ModuleType type) const { return static_cast<int>(std::count(shown_.begin(), shown_.end(), type)); }
  pellumo::TeaserPanel* Screen() { return ModuleManager::Instance().Get<pellumo::TeaserPanel>(ModuleType::TeaserPanel); }
  std::string Level(int level) { return std::string(kScreen) + "/levelPanel/TeaserLevel_" + std::to_string(level); }
  void Open(int level) {
    TeaserController::Instance().ChooseLevel(level);
    WaitFor([this, level] { return Visible(ModuleType::TeaserPanel) && Screen()->shownLevel() == level; }, "the level");
    driver_->RunSeconds(0.2f);
  }
  // From a solved level's result dialog: Next, and the reward's answer.
  void ClaimWithNext(int nextLevel) {
    WaitFor([this] { return Visible(ModuleType::TeaserResultPanel); }, "the result dialog");
    driver_->RunSeconds(0.4f);
    Tap(std::string(kResultDialog) + "/baseUI/nextBtn");
    WaitFor([this, nextLevel] { return !Visible(ModuleType::TeaserResultPanel) && Screen()->shownLevel() == nextLevel; },
            "the reward and the next level");
  }
  void CloseAlert() {
    WaitFor([this] { return Visible(ModuleType::AlertPanel); }, "the alert");
    driver_->RunSeconds(0.4f);
    TapAlert(false);
    driver_->RunSeconds(0.4f);
  }
  std::string AlertMessage() {
    auto* alert = ModuleManager::Instance().Get<pellumo::AlertPanel>(ModuleType::AlertPanel);
    return alert ? alert->shownMessage() : "";
  }
  std::string Tile(int index) { return std::string(kList) + "/levelGroup/Scroll View/Viewport/Content/" + std::to_string(index); }
  pellumo::TeaserLevelItem* TileItem(int index) {
    engine::Node* n = driver_->Find(Tile(index));
    return n ? n->GetComponent<pellumo::TeaserLevelItem>() : nullptr;
  }
  // Plays levels 1 to 7, claiming each with the result dialog's next except level 4, which is
  // skipped; returns the levels after which the gift dialog came.
  std::vector<int> GiftsWhilePlaying(int gap) {
    BootTeaser({{"ad_config", {{"teaserGiftGap", gap}, {"teaserPassSpend", 0}}}});
    Open(1);
    std::vector<int> giftsAfter;
    for (int level = 1; level <= 7; ++level) {
      if (level == 4) {
        TeaserController::Instance().PassLevel();
        WaitFor([this] { return Screen()->shownLevel() == 5; }, "the skip");
        continue;
      }
      const int before = TimesShown(ModuleType::TeaserGiftPanel);
      TeaserController::Instance().NextLevel(false, true);  // what the result dialog's next does
      WaitFor([this, level] { return Screen()->shownLevel() == level + 1; }, "the reward");
      driver_->RunSeconds(0.3f);
      if (TimesShown(ModuleType::TeaserGiftPanel) > before) giftsAfter.push_back(level);
      ModuleManager::Instance().Hide(ModuleType::TeaserGiftPanel);
    }
    return giftsAfter;
  }
  std::vector<ModuleType> shown_;
};

TEST_F(TeaserFlowTest, TheListShowsEachLevelsStateAndOpensTheOpenOnes) {
  BootTeaser();
  const struct {
    int completed;
    int firstTile;                      // the list opens on the line of the first level not completed
    std::vector<std::string> expected;  // from that tile on: "done", "next" or "locked"
  } cases[] = {{0, 0, {"next", "locked", "locked"}}, {5, 4, {"done", "next", "locked"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE("teaser_level " + std::to_string(c.completed));
    config().teaser_level = c.completed;
    ModuleManager::Instance().Show(ModuleType::TeaserChooseLevelPanel);
    driver_->RunSeconds(0.3f);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const int index = c.firstTile + static_cast<int>(i);
      SCOPED_TRACE("tile " + std::to_string(index));
      auto* tile = TileItem(index);
      ASSERT_NE(tile, nullptr);
      EXPECT_EQ(tile->level, index + 1);
      const bool locked = c.expected[i] == "locked";
      EXPECT_EQ(tile->allowEnter, !locked);
      EXPECT_EQ(tile->lockImg->activeSelf(), locked);
      EXPECT_EQ(tile->levelStatusBorder->activeSelf(), !locked);
      if (!locked)
        EXPECT_EQ(tile->levelStatusImg->spriteName(),
                  c.expected[i] == "next" ? "Texture/teaser_level_status_2" : "Texture/teaser_level_status_1");
    }
    if (c.completed == 0) {
      ModuleManager::Instance().Hide(ModuleType::TeaserChooseLevelPanel);
      driver_->RunSeconds(0.2f);
    }
  }
  // With five completed, a tap on level 7 does nothing and one on level 5 replays it.
  Tap(Tile(6));
  driver_->RunSeconds(0.2f);
  EXPECT_FALSE(Visible(ModuleType::TeaserPanel));
  Tap(Tile(4));
  WaitFor([this] { return Visible(ModuleType::TeaserPanel); }, "level 5");
  EXPECT_EQ(Screen()->shownLevel(), 5);
  EXPECT_FALSE(Visible(ModuleType::TeaserChooseLevelPanel)) << "the list and the level screen never show together";
  EXPECT_EQ(TextOf(std::string(kScreen) + "/lvlGroup/levelIndexText"), "5");
}

TEST_F(TeaserFlowTest, ClosingTheScreenRightAfterASolutionStillBringsTheResultAndItPays) {
  BootTeaser();
  Open(1);
  const int coins = config().coin;
  Tap(Level(1) + "/watermelon");
  driver_->RunSeconds(0.3f);
  Tap(std::string(kScreen) + "/topMenuGroup/closeBtn");
  EXPECT_FALSE(Visible(ModuleType::TeaserPanel));
  EXPECT_TRUE(Visible(ModuleType::TeaserChooseLevelPanel));
  driver_->RunSeconds(0.5f);
  EXPECT_FALSE(Visible(ModuleType::TeaserResultPanel));
  driver_->RunSeconds(0.3f);
  EXPECT_TRUE(Visible(ModuleType::TeaserResultPanel)) << "a second after the answer";
  EXPECT_EQ(TextOf(std::string(kResultDialog) + "/baseUI/rewardGroup/rewardText"), "+10");
  driver_->RunSeconds(0.4f);
  // A second tap on next while the claim is on its way finds the loading cover over it: one
  // claim, so a level is never paid past or skipped by a double tap.
  Tap(std::string(kResultDialog) + "/baseUI/nextBtn");
  EXPECT_FALSE(driver_->Tap(std::string(kResultDialog) + "/baseUI/nextBtn"));
  WaitFor([this] { return !Visible(ModuleType::TeaserResultPanel) && Screen()->shownLevel() == 2; }, "the reward");
  EXPECT_EQ(config().coin, coins + 10);
  EXPECT_EQ(config().teaser_level, 1);
  EXPECT_FALSE(Visible(ModuleType::TeaserChooseLevelPanel));
  EXPECT_EQ(RequestsTo("/teaser/reward"), 1);
}

TEST_F(TeaserFlowTest, BeyondTheLastLevelTheListOpensWithTheNews) {
  BootTeaser({{"ad_config", {{"teaserGiftGap", 1}}}});
  Open(2);
  TeaserController& controller = TeaserController::Instance();
  controller.ChooseLevel(101);
  driver_->RunSeconds(0.4f);
  EXPECT_FALSE(Visible(ModuleType::TeaserPanel));
  EXPECT_TRUE(Visible(ModuleType::TeaserChooseLevelPanel));
  EXPECT_EQ(AlertMessage(), pellumo::Constant::TEASER_OVER);
  EXPECT_EQ(controller.level, 2) << "the controller keeps the level it had";
  CloseAlert();

  // Moving on from the last level after a reward: the same, and the gift dialog over it.
  controller.level = 100;
  controller.isReceive = true;
  controller.NextLevelCallback();
  driver_->RunSeconds(0.4f);
  EXPECT_TRUE(Visible(ModuleType::TeaserChooseLevelPanel));
  EXPECT_TRUE(Visible(ModuleType::AlertPanel));
  EXPECT_TRUE(Visible(ModuleType::TeaserGiftPanel));
}

TEST_F(TeaserFlowTest, TheGiftDialogComesAfterEveryThirdRewardedLevelWithAGapOfThree) {
  // Rewarded levels: 1, 2, 3, 5, 6, 7 (4 is skipped); the 3rd and the 6th are levels 3 and 7.
  EXPECT_EQ(GiftsWhilePlaying(3), (std::vector<int>{3, 7}));
  EXPECT_EQ(TeaserController::Instance().giftLevel, 6);
}

TEST_F(TeaserFlowTest, TheGiftDialogNeverComesWithAGapOfNothing) {
  EXPECT_EQ(GiftsWhilePlaying(0), std::vector<int>{});
  EXPECT_EQ(TeaserController::Instance().giftLevel, 6);
}

TEST_F(TeaserFlowTest, ATipIsBoughtOncePerOpenedLevel) {
  BootTeaser({{"player", {{"start_prop", 1}}}, {"ad_config", {{"teaserTipSpend", 1}}}});
  Open(1);
  const std::string tip = std::string(kScreen) + "/buttonGroup/lanternBtn";
  Tap(tip);
  CloseAlert();
  EXPECT_EQ(AlertMessage(), TeaserController::Instance().GetLevelTips());
  EXPECT_EQ(config().prop, 0);
  EXPECT_EQ(TextOf(std::string(kScreen) + "/topMenuGroup/lanternGroup/lanternTextGroup/lanternText"), "0");
  // No lantern left, but this level's tip is paid for: shown again, not bought again.
  Tap(tip);
  CloseAlert();
  EXPECT_EQ(RequestsTo("/teaser/use/lantern"), 1);
  // Opening the level again asks for a new tip, which now needs lanterns.
  Open(1);
  Tap(tip);
  WaitFor([this] { return Visible(ModuleType::LanternAlertPanel); }, "the lantern top-up");
  EXPECT_EQ(RequestsTo("/teaser/use/lantern"), 1);
}

TEST_F(TeaserFlowTest, ATipWhoseAnswerFailedIsShownFreeOnTheNextTap) {
  BootTeaser({{"player", {{"start_prop", 0}}}, {"ad_config", {{"teaserTipSpend", 1}}}});
  config().prop = 3;  // the client believes it has lanterns; the server knows better
  Open(2);
  Tap(std::string(kScreen) + "/buttonGroup/lanternBtn");
  CloseAlert();  // the server's "Not enough lanterns."
  EXPECT_TRUE(TeaserController::Instance().isGetTip);
  Tap(std::string(kScreen) + "/buttonGroup/lanternBtn");
  CloseAlert();
  EXPECT_EQ(AlertMessage(), TeaserController::Instance().GetLevelTips());
  EXPECT_EQ(RequestsTo("/teaser/use/lantern"), 1);
}

TEST_F(TeaserFlowTest, LevelZeroPlaysWithLevelOnesTextsAndAnEmptyArea) {
  BootTeaser();
  Open(0);
  const auto* level1 = pellumo::ConfigManager::Instance().GetLevelConfig(1);
  EXPECT_EQ(TeaserController::Instance().GetLevelTitle(), level1->title);
  EXPECT_EQ(TeaserController::Instance().GetLevelReward(), level1->rewards);
  EXPECT_EQ(Screen()->teaserGO(), nullptr) << "there is no TeaserLevel_0";
  EXPECT_EQ(TextOf(std::string(kScreen) + "/lvlGroup/levelIndexText"), "0");
}

TEST_F(TeaserFlowTest, TheSkipDialogStatesItsPriceAndSkipsForLanterns) {
  BootTeaser({{"player", {{"start_prop", 3}}}, {"ad_config", {{"teaserPassSpend", 2}}}});
  Open(1);
  Tap(std::string(kScreen) + "/buttonGroup/passBtn");
  driver_->RunSeconds(0.4f);
  EXPECT_EQ(TextOf("Main/UICanvas/TeaserPassPanel/baseUI/title"), "x2");
  EXPECT_EQ(TextOf("Main/UICanvas/TeaserPassPanel/baseUI/content"), "Skip the challenge will consume 2 tips, skip or not?");
  Tap("Main/UICanvas/TeaserPassPanel/baseUI/skipBtn");
  WaitFor([this] { return Screen()->shownLevel() == 2 && !Visible(ModuleType::TeaserPassPanel); }, "the skip");
  driver_->RunSeconds(0.5f);  // the dialog's closing animation
  EXPECT_EQ(config().prop, 1);
  EXPECT_EQ(config().teaser_level, 1);
  EXPECT_EQ(TimesShown(ModuleType::TeaserResultPanel), 0) << "a skip shows no result";
  // One lantern left: the skip sends the player to the lantern top-up instead.
  Tap(std::string(kScreen) + "/buttonGroup/passBtn");
  driver_->RunSeconds(0.4f);
  Tap("Main/UICanvas/TeaserPassPanel/baseUI/skipBtn");
  WaitFor([this] { return Visible(ModuleType::LanternAlertPanel); }, "the lantern top-up");
  EXPECT_EQ(RequestsTo("/teaser/pass"), 1);
}

TEST_F(TeaserFlowTest, TheDoubleButtonPaysDoubleForAWatchedAdAndNextStillWorksAfterAFailedOne) {
  BootTeaser();
  Open(1);
  const int coins = config().coin;
  Tap(Level(1) + "/watermelon");
  WaitFor([this] { return Visible(ModuleType::TeaserResultPanel); }, "the result dialog");
  driver_->RunSeconds(0.4f);
  // Watched through: the dialog closes and the level pays double.
  Tap(std::string(kResultDialog) + "/baseUI/doubleBtn");
  WaitFor([this] { return Screen()->shownLevel() == 2; }, "the doubled reward");
  EXPECT_EQ(config().coin, coins + 20);
  EXPECT_EQ(RequestsTo("/teaser/reward"), 1);
  driver_->RunSeconds(1.5f);  // the dialog closes and the coins fly

  // The video of level 2 cannot be shown: nothing is paid, the dialog stays, next pays plainly.
  int failures = 0;
  pellumo::AdMananger::Instance().AddEventListener(
      pellumo::EventType::AD_DISPLAY_FAIL, pellumo::EventListener::Keyed(this, [&failures](const pellumo::BaseEvent&) { ++failures; }));
  Tap(Level(2) + "/nine_btn");
  WaitFor([this] { return Visible(ModuleType::TeaserResultPanel); }, "the second result dialog");
  driver_->RunSeconds(0.4f);
  engine_->System<pellumo::RewardedVideoSimulator>().ScriptDisplayFailures(1);
  Tap(std::string(kResultDialog) + "/baseUI/doubleBtn");
  WaitFor([&failures] { return failures > 0; }, "the failed video", 30);
  driver_->RunSeconds(0.5f);
  EXPECT_TRUE(Visible(ModuleType::TeaserResultPanel));
  EXPECT_EQ(RequestsTo("/teaser/reward"), 1);
  ClaimWithNext(3);
  EXPECT_EQ(config().coin, coins + 30);
  pellumo::AdMananger::Instance().RemoveEventListener(
      pellumo::EventType::AD_DISPLAY_FAIL, pellumo::EventListener::Keyed(this, [](const pellumo::BaseEvent&) {}));
}

TEST_F(TeaserFlowTest, WrongTriesStartTheFingerOnceUntilTheTipOrTheNextLevel) {
  BootTeaser();
  Open(2);
  engine::Node* finger = driver_->Find(std::string(kScreen) + "/buttonGroup/finger");
  ASSERT_NE(finger, nullptr);
  EXPECT_FALSE(finger->activeSelf());
  for (const char* wrong : {"eight_btn", "ten_btn", "eleven_btn"}) Tap(Level(2) + "/" + wrong);
  EXPECT_TRUE(Screen()->isShowFinger);
  EXPECT_TRUE(finger->activeSelf());
  // It swings between (-90, -40) and (-30, 25), growing and shrinking, for as long as it runs.
  for (int swing = 0; swing < 2; ++swing) {
    float leftmost = 0, rightmost = -1000, largest = 0;
    for (int frame = 0; frame < 60; ++frame) {
      driver_->RunFrames(1);
      leftmost = std::min(leftmost, finger->anchoredPosition().x);
      rightmost = std::max(rightmost, finger->anchoredPosition().x);
      largest = std::max(largest, finger->localScale().x);
    }
    EXPECT_LT(leftmost, -85);
    EXPECT_GT(rightmost, -35);
    EXPECT_GT(largest, 1.05f);
  }
  // The next level puts it away.
  Open(3);
  EXPECT_FALSE(finger->activeSelf());
  EXPECT_FALSE(Screen()->isShowFinger);
  // So does the tip button, leaving it at rest.
  Tap(Level(3) + "/wrong_btn_1");
  EXPECT_TRUE(finger->activeSelf());
  driver_->RunSeconds(0.3f);
  Tap(std::string(kScreen) + "/buttonGroup/lanternBtn");
  EXPECT_FALSE(finger->activeSelf());
  EXPECT_EQ(finger->anchoredPosition().x, -90);
  EXPECT_EQ(finger->anchoredPosition().y, -40);
  EXPECT_EQ(finger->localScale().x, 1);
}

TEST_F(TeaserFlowTest, TheGiftDialogsSkipWaitsTwoSeconds) {
  BootTeaser();
  ModuleManager::Instance().Show(ModuleType::TeaserGiftPanel);
  driver_->RunSeconds(0.3f);
  const std::string skip = "Main/UICanvas/TeaserGiftPanel/skipBtn";
  EXPECT_LT(driver_->Read(skip + "/skipText").value().alpha, 0.01f);
  Tap(skip);
  driver_->RunSeconds(1.5f);
  EXPECT_TRUE(Visible(ModuleType::TeaserGiftPanel)) << "the skip does nothing in its first two seconds";
  driver_->RunSeconds(1.5f);
  EXPECT_GT(driver_->Read(skip + "/skipText").value().alpha, 0.9f);
  Tap(skip);
  driver_->RunSeconds(0.3f);
  EXPECT_FALSE(Visible(ModuleType::TeaserGiftPanel));
}

}  // namespace
}  // namespace quiztest
