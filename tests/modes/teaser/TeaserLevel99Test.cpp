// Level 99, the zombies, on the real level screen: they chase the man only while he is dragged;
// running into one is a single wrong try that sends the zombies home and puts the man back a
// second later; reaching the car is right.

#include <array>

#include "TeaserLevelPlay.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"

namespace teasertest {
namespace {

class TeaserLevel99Test : public TeaserLevelPlay {
 protected:
  void SetUp() override {
    TeaserLevelPlay::SetUp();
    if (HasFatalFailure()) return;
    Open(99);
    if (HasFatalFailure()) return;
    man_ = Find("man");
    ASSERT_NE(man_, nullptr);
    manStart_ = man_->localPosition();
    for (int i = 0; i < 3; ++i) {
      zombies_[i] = Find("zombie_" + std::to_string(i));
      ASSERT_NE(zombies_[i], nullptr);
      zombieStarts_[i] = zombies_[i]->localPosition();
    }
  }
  bool AllHome() {
    for (int i = 0; i < 3; ++i)
      if ((zombies_[i]->localPosition() - zombieStarts_[i]).Length() > 0.01f) return false;
    return true;
  }

  engine::Node* man_ = nullptr;
  std::array<engine::Node*, 3> zombies_{};
  std::array<engine::Vec2, 3> zombieStarts_{};
  engine::Vec2 manStart_;
};

TEST_F(TeaserLevel99Test, ZombiesChaseOnlyWhileTheManIsDragged) {
  RunSeconds(1.5f);
  EXPECT_TRUE(AllHome()) << "the zombies moved before anything was dragged";

  // Finger down on the man and a short move away from every zombie, then held still.
  auto at = client_.driver().CenterOf(PathOf("man"));
  ASSERT_TRUE(at);
  client_.driver().PointerDown(0, at.value());
  RunFrames(1);
  client_.driver().PointerMove(0, at.value() + engine::Vec2{0, -30});
  RunFrames(10);
  EXPECT_FALSE(AllHome()) << "the zombies did not chase during the drag";
  const float before = (zombies_[1]->localPosition() - man_->localPosition()).Length();
  RunFrames(10);
  EXPECT_LT((zombies_[1]->localPosition() - man_->localPosition()).Length(), before) << "the zombie does not close in";
  client_.driver().PointerUp(0);
  RunFrames(1);
}

TEST_F(TeaserLevel99Test, RunningIntoAZombieIsOneWrongTryAndTheManIsBackASecondLater) {
  ASSERT_TRUE(client_.driver().Drag(PathOf("man"), zombieStarts_[1], 10));
  RunFrames(2);
  EXPECT_EQ(wrongs, 1);
  EXPECT_TRUE(AllHome()) << "the zombies were not sent home";
  auto* man = man_->GetComponent<pellumo::TeaserDragUI>();
  EXPECT_FALSE(man->IsEnableDrag()) << "the caught man can still be dragged";
  RunSeconds(1.1f);
  EXPECT_EQ(wrongs, 1) << "one contact, one wrong mark";
  EXPECT_TRUE(man->IsEnableDrag());
  EXPECT_NEAR((man_->localPosition() - manStart_).Length(), 0.0f, 0.01f) << "the man is not back at his start";
  EXPECT_FALSE(Solved());

  // The next run, straight to the car, wins.
  ASSERT_TRUE(client_.driver().Drag(PathOf("man"), Find("car")->localPosition(), 10));
  RunFrames(2);
  EXPECT_TRUE(Solved());
  EXPECT_EQ(wrongs, 1);
}

}  // namespace
}  // namespace teasertest
