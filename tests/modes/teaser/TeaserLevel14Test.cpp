// Level 14: the pig opens on its third tap only once every coin has gone in; earlier taps and
// taps on coins count for nothing.
#include <gtest/gtest.h>

#include "engine/platform/Texture.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "modes/teaser/levels/TeaserLevel_14.h"
#include "tests/modes/teaser/TeaserLevelScreen.h"

namespace teasertest {
namespace {

// Opens level 14 for each test and remembers the closed pig's picture, so that Broken can tell an
// opened pig by a changed sprite address alone.
class TeaserLevel14Test : public TeaserLevelScreen {
 protected:
  void SetUp() override {
    TeaserLevelScreen::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // level would be opened on a half-built screen.
    if (HasFatalFailure()) return;
    Open(14);
    level_ = Script<pellumo::TeaserLevel_14>();
    ASSERT_NE(level_, nullptr);
    ASSERT_NE(level_->pigImg, nullptr);
    closedPig_ = level_->pigImg->sprite().get();
  }
  void TapPig(int times) {
    for (int i = 0; i < times; ++i) Tap("pigBtn");
  }
  void DepositCoins() {
    // Three rounds match the three coins leftCoinCount starts from. Each round looks up "coin" by
    // name again and gives the drop two frames before the next.
    for (int i = 0; i < 3; ++i) {
      Drag("coin", {0, 110});
      RunFrames(2);
    }
  }
  bool Broken() { return level_->pigImg->sprite().get() != closedPig_; }

  pellumo::TeaserLevel_14* level_ = nullptr;
  // Kept only for comparison and never dereferenced; it does not own the sprite.
  const void* closedPig_ = nullptr;
};

TEST_F(TeaserLevel14Test, TapsBeforeTheCoinsAreInDoNotCountLater) {
  TapPig(3);
  EXPECT_FALSE(Broken());
  DepositCoins();
  EXPECT_EQ(level_->leftCoinCount, 0);
  // With the three early taps counted, these two would make five and the pig would already be
  // open; counted from the last coin, it needs one more.
  TapPig(2);
  EXPECT_FALSE(Broken()) << "the early taps were counted";
  TapPig(1);
  EXPECT_TRUE(Broken());
  EXPECT_EQ(level_->pigImg->node()->sizeDelta(), level_->pigImg->sprite()->size()) << "shown at its natural size";
}

TEST_F(TeaserLevel14Test, TappedCoinsAreNotDeposits) {
  for (int i = 0; i < 3; ++i) Tap("coin");
  EXPECT_EQ(level_->leftCoinCount, 3);
  TapPig(3);
  EXPECT_FALSE(Broken());
  EXPECT_NE(Find("coin"), nullptr) << "the coins are still out";
}

TEST_F(TeaserLevel14Test, FifteenIsTheAnswerOnceThePigIsOpen) {
  DepositCoins();
  TapPig(3);
  Answer("12");
  EXPECT_EQ(wrongs, 1);
  Answer("15");
  EXPECT_TRUE(Solved());
}

}  // namespace
}  // namespace teasertest
