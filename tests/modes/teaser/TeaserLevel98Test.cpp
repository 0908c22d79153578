// Level 98, the cracked bridge, on the real level screen: letting go of the bridge while the car
// is on it breaks it (one wrong try), and the level is as it was 0.8 s later.

#include "TeaserLevelPlay.h"
#include "engine/scene/Node.h"

namespace teasertest {
namespace {

class TeaserLevel98Test : public TeaserLevelPlay {
 protected:
  void SetUp() override {
    TeaserLevelPlay::SetUp();
    if (HasFatalFailure()) return;
    Open(98);
    if (HasFatalFailure()) return;
    car_ = Find("car");
    ASSERT_NE(car_, nullptr);
    start_ = car_->localPosition();
  }
  bool Shown(const char* child) { return Find(child)->activeSelf(); }
  // Runs frames until the car's local x reaches `x` (at most 12 s).
  void DriveTo(float x) {
    for (int frame = 0; frame < 12 * 60 && car_->localPosition().x < x; ++frame) RunFrames(1);
  }

  engine::Node* car_ = nullptr;
  engine::Vec2 start_;
};

TEST_F(TeaserLevel98Test, LettingGoOfTheBridgeUnderTheCarBreaksItAndTheLevelComesBack) {
  Play(R"([{"tap": "car"}])");
  Press("bridgeHold");
  DriveTo(10);
  EXPECT_EQ(wrongs, 0) << "the bridge broke while it was held";
  Release();
  RunFrames(2);
  EXPECT_EQ(wrongs, 1);
  EXPECT_TRUE(Shown("bridgeBroken"));
  EXPECT_FALSE(Shown("bridgeCracked"));
  EXPECT_FLOAT_EQ(car_->localRotation(), -15.0f);
  EXPECT_NEAR(car_->localPosition().x, 0.0f, 0.01f);
  EXPECT_NEAR(car_->localPosition().y, -15.0f, 0.01f);

  // The fallen car does not drive on from the river bed.
  Play(R"([{"tap": "car"}])");
  RunSeconds(0.8f);
  EXPECT_FALSE(Shown("bridgeBroken"));
  EXPECT_TRUE(Shown("bridgeCracked"));
  EXPECT_FLOAT_EQ(car_->localRotation(), 0.0f);
  RunSeconds(1.0f);
  EXPECT_NEAR(car_->localPosition().x, start_.x, 0.01f) << "the car moved without a new tap";
  EXPECT_EQ(wrongs, 1);

  // A new try: held all the way across is right.
  Play(R"([{"tap": "car"}])");
  Press("bridgeHold");
  DriveTo(264);
  RunFrames(2);
  EXPECT_TRUE(Solved());
  EXPECT_EQ(wrongs, 1);
}

TEST_F(TeaserLevel98Test, TheBridgeHoldsUntilTheCarIsOnIt) {
  Play(R"([{"tap": "car"}])");
  DriveTo(-1);
  EXPECT_EQ(wrongs, 0);
  EXPECT_TRUE(Shown("bridgeCracked"));
  DriveTo(0);
  RunFrames(1);
  EXPECT_EQ(wrongs, 1);
  EXPECT_TRUE(Shown("bridgeBroken"));
}

}  // namespace
}  // namespace teasertest
