// Level 66: each vegetable snaps into its spot only from inside its box; the face is right once
// all three are in.

#include "TeaserLevelFixture.h"
#include "TeaserLevelTemplate.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"

namespace teasertest {
namespace {

class TeaserLevel66Test : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    if (HasFatalFailure()) return;
    const LevelTemplate t = LevelTemplate::Load(66);
    ASSERT_NE(Level(t.children, t.components), nullptr);
  }
  void Move(const char* piece, engine::Vec2 to) { ASSERT_TRUE(driver().Drag(Path(piece), to)); }
};

TEST_F(TeaserLevel66Test, TheCarrotAtThreeHundredIsNotPlacedAtTwoSixtyItIs) {
  // Along y = 300, above the carrot's box, so the way there does not pass through it.
  Move("havuc", {150, 300});
  Move("havuc", {0, 300});
  RunFrames(2);
  EXPECT_NEAR(Anchored("havuc").x, 0, 1);
  EXPECT_NEAR(Anchored("havuc").y, 300, 1);
  EXPECT_TRUE(Find("havuc")->GetComponent<pellumo::TeaserDragUI>()->IsEnableDrag());

  Move("havuc", {0, 260});
  RunFrames(2);
  EXPECT_NEAR(Anchored("havuc").x, -30, 0.5f);
  EXPECT_NEAR(Anchored("havuc").y, 240, 0.5f);
  EXPECT_FALSE(Find("havuc")->GetComponent<pellumo::TeaserDragUI>()->IsEnableDrag());
  EXPECT_FALSE(topic_->solved());
}

TEST_F(TeaserLevel66Test, AllThreePlacedIsRightTwoAreNot) {
  Move("olives", {-6, 170});
  Move("turp", {20, 96});
  RunFrames(2);
  EXPECT_FALSE(topic_->solved());
  Move("havuc", {-25, 255});
  RunFrames(2);
  EXPECT_TRUE(topic_->solved());
  EXPECT_EQ(Marks("TeaserRight"), 1);
  EXPECT_EQ(wrongs_, 0);
}

}  // namespace
}  // namespace teasertest
