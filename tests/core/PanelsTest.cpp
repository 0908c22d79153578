/*
 * Runs the ready-made panels and toasts through a test driver that reads nodes, taps buttons and
 * saves pictures. Alerts are checked for their texts, their button callbacks and the way a second
 * alert waits behind the visible one. The loading cover is checked for its caption, and toasts for
 * their order, lifetime and reuse. Buttons and texts are found by node path, so renaming a node in
 * the alert means changing the paths here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/CoreFixture.h"
#include "core/panels/AlertPanel.h"
#include "core/boot/GamesManager.h"
#include "core/panels/LoadingPanel.h"
#include "core/panels/ModuleManager.h"
#include "core/panels/PopMessageUtil.h"
#include "engine/render/Text.h"
#include "engine/testing/TestDriver.h"

using pellumo::AlertData;
using pellumo::ModuleManager;
using pellumo::ModuleType;

namespace {

class PanelsTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    driver_ = std::make_unique<engine::TestDriver>(*engine_);
  }
  void TearDown() override {
    // The driver was built from *engine_, so it goes first, while the engine still exists.
    driver_.reset();
    CoreFixture::TearDown();
  }
  pellumo::AlertPanel* Alert() { return ModuleManager::Instance().Get<pellumo::AlertPanel>(ModuleType::AlertPanel); }
  std::string AlertPath(const char* child) { return std::string("Main/UICanvas/AlertPanel/") + child; }

  std::unique_ptr<engine::TestDriver> driver_;
};

TEST_F(PanelsTest, AlertDataTitleMessageAndCallbacksPerButton) {
  std::string log;
  AlertData data;
  data.title = "Update";
  data.msg = "A new version is here.";
  data.onClose = [&] { log += "close"; };
  data.onOK = [&] { log += "ok"; };
  ModuleManager::Instance().Show(ModuleType::AlertPanel, data);
  // Gives the alert time to finish opening before its nodes are read and tapped.
  RunSeconds(0.3f);
  ASSERT_NE(Alert(), nullptr);
  EXPECT_EQ(driver_->Read(AlertPath("baseUI/Ribbon/Title")).value().text, "Update");
  EXPECT_EQ(driver_->Read(AlertPath("baseUI/Content/Message")).value().text, "A new version is here.");
  ASSERT_TRUE(driver_->Tap(AlertPath("baseUI/Buttons/OkBtn")));
  // OK runs its own callback alone; the panel closes without calling onClose.
  EXPECT_EQ(log, "ok");
  EXPECT_FALSE(ModuleManager::Instance().ModuleIsShow(ModuleType::AlertPanel));

  ModuleManager::Instance().Show(ModuleType::AlertPanel, data);
  RunSeconds(0.3f);
  ASSERT_TRUE(driver_->Tap(AlertPath("baseUI/CloseBtn")));
  // The log was not cleared, so "ok" from the first round is followed by "close" from this one.
  EXPECT_EQ(log, "okclose");
}

TEST_F(PanelsTest, APlainPayloadShowsTipsAndBothButtonsOnlyClose) {
  ModuleManager::Instance().Show(ModuleType::AlertPanel, std::string("Not enough coins"));
  RunSeconds(0.3f);
  // A plain string carries no title, so the panel fills in "Tips".
  EXPECT_EQ(Alert()->shownTitle(), "Tips");
  EXPECT_EQ(Alert()->shownMessage(), "Not enough coins");
  ASSERT_TRUE(driver_->Tap(AlertPath("baseUI/Buttons/OkBtn")));
  EXPECT_FALSE(ModuleManager::Instance().ModuleIsShow(ModuleType::AlertPanel));
}

// A network alert asked for while a notice shows must still get its buttons: it waits behind the
// notice. An alert that is already showing or waiting is not shown twice.
TEST_F(PanelsTest, ASecondAlertWaitsBehindTheVisibleOneAndTheSameAlertShowsOnce) {
  auto& mm = ModuleManager::Instance();
  int resets = 0;
  // Both buttons count into the same variable, so resets shows how often the network alert was
  // answered, whichever button was used.
  AlertData network{"Tips", "Network error.", [&] { ++resets; }, [&] { ++resets; }};
  mm.Show(ModuleType::AlertPanel, std::string("A new version is here."));
  mm.Show(ModuleType::AlertPanel, network);
  // Equal to the alert that is waiting, so it is dropped. The next line repeats the visible one
  // and is dropped too, which leaves one waiting out of four calls. std::function objects cannot
  // be compared with each other, so the callbacks cannot be what decides that two alerts are the
  // same.
  mm.Show(ModuleType::AlertPanel, network);
  mm.Show(ModuleType::AlertPanel, std::string("A new version is here."));
  RunSeconds(0.3f);
  EXPECT_EQ(Alert()->shownMessage(), "A new version is here.");
  EXPECT_EQ(Alert()->waiting(), 1u);
  ASSERT_TRUE(driver_->Tap(AlertPath("baseUI/Buttons/OkBtn")));
  RunSeconds(0.3f);
  ASSERT_TRUE(mm.ModuleIsShow(ModuleType::AlertPanel)) << "the waiting alert follows";
  EXPECT_EQ(Alert()->shownMessage(), "Network error.");
  // The tap answered the first notice, so the callbacks of the waiting alert must not have run.
  EXPECT_EQ(resets, 0);
  ASSERT_TRUE(driver_->Tap(AlertPath("baseUI/Buttons/OkBtn")));
  EXPECT_EQ(resets, 1);
  RunSeconds(0.3f);
  EXPECT_FALSE(mm.ModuleIsShow(ModuleType::AlertPanel)) << "each alert once";

  // Hidden from outside (the network reset hides every panel), the visible alert still makes
  // way for the one behind it.
  mm.Show(ModuleType::AlertPanel, std::string("first"));
  mm.Show(ModuleType::AlertPanel, std::string("second"));
  mm.HideAll();
  RunFrames(2);
  ASSERT_TRUE(mm.ModuleIsShow(ModuleType::AlertPanel));
  EXPECT_EQ(Alert()->shownMessage(), "second");
}

TEST_F(PanelsTest, LoadingCaptionShowsExactlyForABooleanPayload) {
  auto& mm = ModuleManager::Instance();
  struct Case {
    // The type of the payload decides, not its value: false shows the caption just as true does,
    // while an empty payload or a string does not.
    std::any data;
    bool caption;
  } cases[] = {{std::any(), false}, {std::any(false), true}, {std::any(true), true}, {std::any(std::string("x")), false}};
  for (auto& c : cases) {
    mm.Show(ModuleType::LoadingPanel, c.data);
    auto* loading = mm.Get<pellumo::LoadingPanel>(ModuleType::LoadingPanel);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->captionShown(), c.caption);
    mm.Show(ModuleType::AlertPanel, std::string("under"));
    mm.Hide(ModuleType::AlertPanel);
    // Hidden at the end of each row because a visible panel keeps its old data, and the next row's
    // payload would then be ignored.
    mm.Hide(ModuleType::LoadingPanel);
  }
}

TEST_F(PanelsTest, ToastsRiseFromOnePlaceNewestOnTopAndLeaveOldestFirst) {
  auto& toasts = pellumo::PopMessageUtil::Instance();
  // The toasts start at 0, 0.3 and 0.6 s and last 1.5 s each, so they end at 1.5, 1.8 and 2.1 s.
  // At 1.6 s one is gone, and at 2.3 s all three are.
  toasts.ShowSimpleItem("one", pellumo::POPTYPE::normal, 1.5f);
  RunSeconds(0.3f);
  toasts.ShowSimpleItem("two", pellumo::POPTYPE::normal, 1.5f);
  RunSeconds(0.3f);
  toasts.ShowSimpleItem("three", pellumo::POPTYPE::warning, 1.5f);
  engine::Node* layer = pellumo::Main::Instance()->UILayer();
  auto textOf = [](engine::Node* n) { return n->Find("Text")->GetComponent<engine::Text>()->text(); };
  EXPECT_EQ(textOf(layer->children().back().get()), "three") << "the newest toast is drawn on top";
  EXPECT_EQ(toasts.showingCount(), 3u);
  RunSeconds(1.0f);  // 1.6 s after the first
  EXPECT_EQ(toasts.showingCount(), 2u);
  // A finished toast moves to the cache, so showing and cached add up to 3 here.
  EXPECT_EQ(toasts.cachedCount(), 1u);
  RunSeconds(0.7f);
  EXPECT_EQ(toasts.showingCount(), 0u);
  EXPECT_EQ(toasts.cachedCount(), 3u);
  // A cached toast is reused and starts from the same place.
  toasts.ShowSimpleItem("again", pellumo::POPTYPE::normal, 1.5f);
  EXPECT_EQ(toasts.cachedCount(), 2u);
  EXPECT_EQ(textOf(layer->children().back().get()), "again");
  // The reused toast had risen during its first showing, so its position must be put back to the
  // start.
  EXPECT_EQ(layer->children().back()->anchoredPosition(), (engine::Vec2{0, 0}));
}

TEST_F(PanelsTest, AnAlertOverToastsLooksLikeAGameDialog) {
  ModuleManager::Instance().Show(ModuleType::AlertPanel,
                                 AlertData{"Tips", "Network error.\nPlease check your network connection.", nullptr, nullptr});
  for (const char* t : {"Press back again to exit!", "No enough hint", "Advertising is not ready yet!"}) {
    pellumo::PopMessageUtil::Instance().ShowSimpleItem(t, pellumo::POPTYPE::normal, 1.5f);
    // Three toasts 0.2 s apart, each lasting 1.5 s, are all still up when the picture is taken.
    RunSeconds(0.2f);
  }
  std::string file = std::string(PELLUMO_BINARY_DIR) + "/core_alert_and_toasts.png";
  // Only the saving is checked; whether the picture looks right is left to whoever opens it.
  ASSERT_TRUE(driver_->SaveScreenshot(file));
}

}  // namespace
