// Level 51: only the bulb lights the lamp, and only in the socket: the bulb merely tapped where it
// lies reports right too, which is no answer.

#include "TeaserLevelFixture.h"
#include "TeaserLevelTemplate.h"
#include "engine/scene/Node.h"

namespace teasertest {
namespace {

class TeaserLevel51Test : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    if (HasFatalFailure()) return;
    const LevelTemplate t = LevelTemplate::Load(51);
    ASSERT_NE(Level(t.children, t.components), nullptr);
  }
};

TEST_F(TeaserLevel51Test, TheBulbTappedWhereItLiesLightsNothing) {
  ASSERT_TRUE(driver().Tap(Path("bulb")));
  RunSeconds(1);
  EXPECT_FALSE(topic_->solved());
  EXPECT_EQ(wrongs_, 0);
  EXPECT_FALSE(Find("light")->activeSelf());
  EXPECT_FALSE(Find("maskGO")->activeSelf());
}

TEST_F(TeaserLevel51Test, AnythingElseInTheSocketIsWrongTheBulbLightsTheRoomHalfASecondLater) {
  ASSERT_TRUE(driver().Drag(Path("egg"), {-272, 60}));
  EXPECT_EQ(wrongs_, 1);
  RunSeconds(0.6f);
  ASSERT_TRUE(driver().Drag(Path("bulb"), {-272, 60}));
  EXPECT_TRUE(Find("maskGO")->activeSelf()) << "input is blocked while the bulb goes in";
  RunSeconds(0.3f);
  EXPECT_FALSE(topic_->solved());
  RunSeconds(0.3f);
  ASSERT_TRUE(topic_->solved());
  EXPECT_TRUE(Find("light")->activeSelf());
  EXPECT_FALSE(Find("etMask")->activeSelf());
  EXPECT_NEAR(Anchored("bulb").x, -272, 0.5f);
  EXPECT_NEAR(Anchored("bulb").y, 47, 0.5f);
}

}  // namespace
}  // namespace teasertest
