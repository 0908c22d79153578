// Level 68: the car alone runs out of time (wrong after 3 s, a fresh start 1 s later); three taps
// on the watch before zero, whether before the car starts or while it drives, stop the time and
// the car's arrival is right.

#include "TeaserLevelFixture.h"
#include "TeaserLevelTemplate.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"

namespace teasertest {
namespace {

class TeaserLevel68Test : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    if (HasFatalFailure()) return;
    const LevelTemplate t = LevelTemplate::Load(68);
    ASSERT_NE(Level(t.children, t.components), nullptr);
  }
  std::string Time() { return Find("timeText")->GetComponent<engine::Text>()->text(); }
  float CarX() { return Find("car")->localPosition().x; }
  void Tap(const char* what) { ASSERT_TRUE(driver().Tap(Path(what))); }
};

TEST_F(TeaserLevel68Test, TheCarAloneIsTooLateAndTheLevelStartsAfresh) {
  EXPECT_EQ(Time(), "00:03");
  Tap("car");
  RunSeconds(1.05f);
  EXPECT_EQ(Time(), "00:02");
  RunSeconds(1.9f);
  EXPECT_EQ(wrongs_, 0) << "not before the third second";
  RunSeconds(0.1f);
  EXPECT_EQ(wrongs_, 1);
  EXPECT_EQ(Time(), "00:00");
  const float stopped = CarX();
  EXPECT_LT(stopped, 255);
  RunSeconds(0.5f);
  EXPECT_NEAR(CarX(), stopped, 0.01f) << "the car's move was cancelled";
  RunSeconds(0.6f);
  EXPECT_EQ(Time(), "00:03");
  EXPECT_NEAR(CarX(), -250, 0.5f);
  // Started afresh: the car takes a tap again.
  Tap("car");
  RunSeconds(0.5f);
  EXPECT_GT(CarX(), -250);
}

TEST_F(TeaserLevel68Test, ThreeTapsOnTheWatchFirstThenTheCarIsRight) {
  Tap("timeText");
  EXPECT_TRUE(Find("watchCracked1")->activeSelf());
  Tap("timeText");
  EXPECT_TRUE(Find("watchCracked2")->activeSelf());
  EXPECT_FALSE(Find("watchBroken")->activeSelf());
  Tap("timeText");
  EXPECT_TRUE(Find("watchBroken")->activeSelf());
  EXPECT_FALSE(Find("watchNormal")->activeSelf());
  EXPECT_EQ(Time(), "");
  Tap("car");
  RunSeconds(3.5f);
  EXPECT_EQ(wrongs_, 0);
  EXPECT_EQ(Time(), "") << "a broken watch shows no time";
  EXPECT_FALSE(topic_->solved());
  RunSeconds(0.6f);
  EXPECT_TRUE(topic_->solved());
}

TEST_F(TeaserLevel68Test, BreakingTheWatchWhileTheCarDrivesIsRightToo) {
  Tap("car");
  RunSeconds(1.5f);
  Tap("timeText");
  Tap("timeText");
  Tap("timeText");
  RunSeconds(2.7f);
  EXPECT_EQ(wrongs_, 0);
  EXPECT_TRUE(topic_->solved());
}

}  // namespace
}  // namespace teasertest
