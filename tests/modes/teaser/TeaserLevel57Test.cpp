// Level 57: eleven seconds without a tap are right; a tap is wrong, shows the earth in trouble
// and restarts the waiting half a second later.

#include "TeaserLevelFixture.h"
#include "TeaserLevelTemplate.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"

namespace teasertest {
namespace {

// Plays level 57 on the shared fixture, moving time with RunSeconds and checking just before and
// just after each moment when something should happen. Solving is read from topic_, wrong marks
// from wrongs_, and the picture from the earth's sprite name.
class TeaserLevel57Test : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so this stops the level from
    // being loaded onto a broken fixture.
    if (HasFatalFailure()) return;
    const LevelTemplate t = LevelTemplate::Load(57);
    ASSERT_NE(Level(t.children, t.components), nullptr);
  }
  std::string Earth() { return Find("earth")->GetComponent<engine::Image>()->spriteName(); }
};

TEST_F(TeaserLevel57Test, ElevenSecondsWithoutATapAreRightAndNotBefore) {
  // The two runs stop at 10.85 s and 11.05 s, one on either side of the eleven seconds.
  RunSeconds(10.85f);
  EXPECT_FALSE(topic_->solved()) << "10.9 s is not yet right";
  RunSeconds(0.2f);
  EXPECT_TRUE(topic_->solved());
  EXPECT_EQ(Marks("TeaserRight"), 1);
  EXPECT_EQ(wrongs_, 0);
}

TEST_F(TeaserLevel57Test, ATapIsWrongShowsTheTroubleAndRestartsTheWait) {
  RunSeconds(9);
  ASSERT_TRUE(driver().Tap(Path("btn")));
  EXPECT_EQ(wrongs_, 1);
  EXPECT_EQ(Marks("TeaserWrong"), 1);
  EXPECT_NE(Earth().find("lvl_57_pic_3"), std::string::npos) << Earth();
  ASSERT_TRUE(driver().Tap(Path("btn")));
  EXPECT_EQ(wrongs_, 1) << "a tap while the earth is in trouble is not judged again";

  RunSeconds(0.55f);
  EXPECT_NE(Earth().find("lvl_57_pic_2"), std::string::npos) << Earth();
  EXPECT_EQ(topic_->status, pellumo::TeaserStatus::READY);
  // The wait restarted about half a second after the tap, so this reaches roughly 10.65 s of it
  // and the next 0.6 s passes eleven.
  RunSeconds(10.6f);
  EXPECT_FALSE(topic_->solved()) << "the eleven seconds count again from the restart";
  RunSeconds(0.6f);
  EXPECT_TRUE(topic_->solved());
}

}  // namespace
}  // namespace teasertest
