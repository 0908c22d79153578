// Level 20: the butterfly tapped below the question is wrong (and starts the finger hint); lifted
// above it, the same tap is right.
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "tests/modes/teaser/TeaserLevelScreen.h"

namespace teasertest {
namespace {

using TeaserLevel20Test = TeaserLevelScreen;

TEST_F(TeaserLevel20Test, TheButterflyCountsOnlyAboveTheQuestion) {
  Open(20);
  Tap("butterfly");
  EXPECT_EQ(wrongs, 1);
  Drag("butterfly", {0, 340});  // up among the question's lines, not above them
  Tap("butterfly");
  EXPECT_EQ(wrongs, 2);
  Tap("balloon");
  EXPECT_EQ(wrongs, 3);
  EXPECT_FALSE(Solved());
  Drag("butterfly", {0, 372});
  Tap("butterfly");
  EXPECT_TRUE(Solved());
  EXPECT_TRUE(Find("maskGO")->activeSelf());
  EXPECT_EQ(wrongs, 3);
}

}  // namespace
}  // namespace teasertest
