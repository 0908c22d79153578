// Level 63: GO without the nitro loses (wrong after 1.7 s, the cars back a second later); with
// the nitro taken the truck arrives in 0.9 s and the level is right.

#include "TeaserLevelFixture.h"
#include "TeaserLevelTemplate.h"
#include "engine/scene/Node.h"

namespace teasertest {
namespace {

class TeaserLevel63Test : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    if (HasFatalFailure()) return;
    const LevelTemplate t = LevelTemplate::Load(63);
    ASSERT_NE(Level(t.children, t.components), nullptr);
  }
  float X(const char* car) { return Find(car)->localPosition().x; }
};

TEST_F(TeaserLevel63Test, WithoutTheNitroTheTruckLosesAndTheCarsGoBack) {
  ASSERT_TRUE(driver().Tap(Path("goBtn")));
  RunSeconds(1.6f);
  EXPECT_EQ(wrongs_, 0) << "no judgement before the truck's 1.7 s are up";
  EXPECT_NEAR(X("smallCar"), 200, 0.5f) << "the small car is already there";
  RunSeconds(0.15f);
  EXPECT_EQ(wrongs_, 1);
  EXPECT_NEAR(X("bigCar"), 200, 0.5f);
  RunSeconds(0.8f);
  EXPECT_NEAR(X("bigCar"), 200, 0.5f) << "the cars wait a second at the line";
  RunSeconds(0.3f);
  for (const char* car : {"smallCar", "middleCar", "bigCar"}) EXPECT_NEAR(X(car), -230, 0.5f) << car;
  EXPECT_FALSE(topic_->solved());
}

TEST_F(TeaserLevel63Test, WithTheNitroTheTruckArrivesInPointNineAndWins) {
  ASSERT_TRUE(driver().Drag(Path("nitrobar"), Anchored("bigCar")));
  RunFrames(2);
  EXPECT_FALSE(Find("nitrobar")->activeSelf()) << "the truck took the nitro";
  ASSERT_TRUE(driver().Tap(Path("goBtn")));
  RunSeconds(0.8f);
  EXPECT_FALSE(topic_->solved());
  RunSeconds(0.15f);
  EXPECT_TRUE(topic_->solved());
  EXPECT_NEAR(X("bigCar"), 200, 0.5f);
  EXPECT_LT(X("middleCar"), 200) << "the truck beat the others";
  EXPECT_EQ(wrongs_, 0);
}

TEST_F(TeaserLevel63Test, ALaterGoReplacesTheCheckOfTheRunBefore) {
  // The first run's check would come 1.7 s after the first GO; the nitro and a second GO come
  // before that, so the second run's 0.9 s end after it.
  ASSERT_TRUE(driver().Tap(Path("goBtn")));
  RunSeconds(1.0f);
  ASSERT_TRUE(driver().Drag(Path("nitrobar"), Anchored("bigCar")));
  ASSERT_TRUE(driver().Tap(Path("goBtn")));
  RunSeconds(0.6f);
  EXPECT_FALSE(topic_->solved()) << "the first run's check judged the second run before the truck arrived";
  EXPECT_EQ(wrongs_, 0);
  RunSeconds(0.4f);
  EXPECT_TRUE(topic_->solved());
  EXPECT_NEAR(X("bigCar"), 200, 0.5f);
}

}  // namespace
}  // namespace teasertest
