// Level 64: the carsick monkey is right to tap only after the shake; before it, and any other
// monkey at any time, is wrong.

#include "TeaserLevelFixture.h"
#include "TeaserLevelTemplate.h"
#include "engine/scene/Node.h"

namespace teasertest {
namespace {

class TeaserLevel64Test : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    if (HasFatalFailure()) return;
    const LevelTemplate t = LevelTemplate::Load(64);
    ASSERT_NE(Level(t.children, t.components), nullptr);
  }
};

TEST_F(TeaserLevel64Test, TheSickMonkeyIsRightOnlyAfterTheShake) {
  ASSERT_TRUE(driver().Tap(Path("carsickMonkey")));
  EXPECT_EQ(wrongs_, 1) << "before the ride nobody is sick";
  driver().Shake();
  RunSeconds(0.6f);
  EXPECT_NEAR(Find("carsickMonkey")->localRotation(), -90, 0.5f);
  EXPECT_FALSE(topic_->solved()) << "the shake alone does not solve it";
  ASSERT_TRUE(driver().Tap(Path("monkey0")));
  EXPECT_EQ(wrongs_, 2);
  ASSERT_TRUE(driver().Tap(Path("carsickMonkey")));
  EXPECT_TRUE(topic_->solved());
}

}  // namespace
}  // namespace teasertest
