// The single place where a level is judged: one right judgement however many right reports
// arrive, nothing after it, the marks' one-second life, and the result dialog a second after the
// answer even when the level is gone by then.

#include <algorithm>

#include "TeaserLevelFixture.h"
#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleManager.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserChooseResultEventData.h"

namespace teasertest {
namespace {

using pellumo::BaseEvent;
using pellumo::EventListener;
using pellumo::EventType;
using pellumo::ModuleManager;
using pellumo::ModuleType;

// Counts openings of the result panel while each test sends answers through the global dispatcher.
// Simulated time passes only in RunFrames and RunSeconds, so a test can place two reports in one
// frame or stop just before or after a deadline.
class TeaserJudgingTest : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    // ModuleManager is a singleton that outlives the test, while the lambda holds this fixture;
    // keying the listener by this lets TearDown find it again.
    ModuleManager::Instance().AddEventListener(EventType::SHOW, EventListener::Keyed(this, [this](const BaseEvent& e) {
      // Get yields null when the event carries some other payload, and SHOW for other panels must
      // not count, so both are tested before the counter moves.
      if (const auto* type = e.Get<ModuleType>(); type && *type == ModuleType::TeaserResultPanel) ++resultShown_;
    }));
  }
  void TearDown() override {
    // Two lambdas cannot be compared, so the key identifies the listener and an empty callback
    // will do. It goes before the base teardown, so no late SHOW reaches a dying fixture.
    ModuleManager::Instance().RemoveEventListener(EventType::SHOW, EventListener::Keyed(this, [](const BaseEvent&) {}));
    TeaserLevelFixture::TearDown();
  }
  void Report(bool right, engine::Vec2 at) {
    GlobalDispatcher().DispatchEvent(EventType::TEASER_CHOOSE_ANSWER, pellumo::TeaserChooseResultEventData{right, at});
  }
  static pellumo::GlobalDispatcher& GlobalDispatcher() { return pellumo::GlobalDispatcher::Instance(); }
  int resultShown_ = 0;
};

TEST_F(TeaserJudgingTest, TwoRightReportsInOneFrameMakeOneJudgement) {
  Level({});
  Report(true, {10, 20});
  Report(true, {-30, 40});  // the same frame: nothing has run in between
  RunFrames(1);
  EXPECT_EQ(Marks("TeaserRight"), 1);
  EXPECT_EQ(Judgements("1"), 1);
  // "way=1&id=7": the right judgement of the level being played.
  bool withLevel = false;
  for (const auto& r : host_->Reports())
    withLevel = withLevel || (r.category == "funnyquiz" && r.param == "type=task&way=1&id=7");
  EXPECT_TRUE(withLevel);
  RunSeconds(1.1f);
  EXPECT_EQ(resultShown_, 1);
  EXPECT_TRUE(ModuleManager::Instance().ModuleIsShow(ModuleType::TeaserResultPanel));
  // Two more seconds give a dialog delayed by the second report time to appear, which would raise
  // the count to 2.
  RunSeconds(2);
  EXPECT_EQ(resultShown_, 1);
}

TEST_F(TeaserJudgingTest, AWrongTryAfterTheLevelWasSolvedDoesNothing) {
  Level({});
  Report(false, {0, 0});
  EXPECT_EQ(wrongs_, 1);
  EXPECT_EQ(Judgements("2"), 1);
  Report(false, {0, 0});
  EXPECT_EQ(wrongs_, 2) << "wrong tries are free and unlimited";
  Report(true, {0, 0});
  Report(false, {0, 0});
  // This goes in through the topic itself instead of the dispatcher, so both ways of reporting a
  // wrong try are checked once the level is DONE.
  topic_->ChooseWrong({5, 5});
  EXPECT_EQ(wrongs_, 2);
  EXPECT_EQ(Judgements("2"), 2);
  EXPECT_EQ(topic_->status, pellumo::TeaserStatus::DONE);
}

TEST_F(TeaserJudgingTest, MarksPopUpAndGoAfterASecond) {
  Level({});
  Report(false, {100, -50});
  engine::Node* wrong = driver().Find(Path("TeaserWrong"));
  ASSERT_NE(wrong, nullptr);
  EXPECT_EQ(wrong->anchoredPosition().x, 100);
  EXPECT_EQ(wrong->anchoredPosition().y, -50);
  float largest = 0;
  for (int frame = 0; frame < 30; ++frame) {  // half a second: it grows from nothing to full size
    // The scale is sampled before each frame and only the peak is kept, since the mark may pass
    // full size between samples; hence the 0.08 tolerance.
    largest = std::max(largest, wrong->localScale().x);
    RunFrames(1);
  }
  EXPECT_NEAR(largest, 1.0f, 0.08f);
  // That makes about 0.9 s since the report, still inside the mark's one second, so the wrong
  // pointer may be read here but not later.
  RunSeconds(0.4f);
  EXPECT_LT(wrong->localScale().x, 0.3f) << "the wrong mark is narrow: it shrinks away";
  Report(true, {0, 0});
  engine::Node* right = driver().Find(Path("TeaserRight"));
  ASSERT_NE(right, nullptr);
  EXPECT_LT(right->localScale().x, 0.1f) << "it starts from nothing";
  // At 0.8 s the right mark is still up, while the wrong one is about 1.7 s old and gone; the next
  // 0.3 s takes the right one past its second too.
  RunSeconds(0.8f);
  EXPECT_NEAR(right->localScale().x, 1.0f, 0.01f) << "the right mark keeps its size";
  EXPECT_EQ(Marks("TeaserWrong"), 0);
  RunSeconds(0.3f);
  EXPECT_EQ(Marks("TeaserRight"), 0);
}

TEST_F(TeaserJudgingTest, TheResultDialogComesASecondAfterTheAnswerEvenWhenTheLevelIsGone) {
  Level({});
  Report(true, {0, 0});
  RunSeconds(0.3f);
  // The level goes 0.3 s after the answer. The checks then fall at 0.8 s, with no dialog yet, and
  // at 1.1 s, with one, so the delay must not depend on the level's node.
  driver().Find(kLevel)->Destroy();
  RunSeconds(0.5f);
  EXPECT_EQ(resultShown_, 0);
  RunSeconds(0.3f);
  EXPECT_EQ(resultShown_, 1);
}

}  // namespace
}  // namespace teasertest
