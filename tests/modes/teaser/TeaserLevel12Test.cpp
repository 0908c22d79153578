// Level 12: the fitting piece slides into the gap from a drop inside the slot's box only; a
// piece that does not fit is wrong in the gap and is only sent back elsewhere.
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "tests/modes/teaser/TeaserLevelScreen.h"

namespace teasertest {
namespace {

using TeaserLevel12Test = TeaserLevelScreen;

TEST_F(TeaserLevel12Test, TheSunSlidesHomeOnlyFromInsideTheSlot) {
  struct Case {
    engine::Vec2 drop;
    bool right;
  } cases[] = {{{249, 150}, true}, {{250, 150}, false}, {{200, 101}, true}, {{200, 100}, false}};
  for (const auto& c : cases) {
    Open(12);
    Drag("sun", c.drop);
    RunSeconds(0.6f);
    SCOPED_TRACE(c.drop.x + c.drop.y);
    EXPECT_EQ(Solved(), c.right);
    EXPECT_EQ(Find("sun")->anchoredPosition(), (c.right ? engine::Vec2{206, 148} : c.drop));
    EXPECT_EQ(wrongs, 0) << "a miss is not judged";
    RunSeconds(0.6f);
  }
}

TEST_F(TeaserLevel12Test, APieceThatDoesNotFitIsWrongInTheGapAndGoesBack) {
  Open(12);
  const engine::Vec2 home = Find("moon")->anchoredPosition();
  Drag("moon", {-100, 0});
  RunSeconds(0.6f);
  EXPECT_EQ(wrongs, 0) << "dropped outside the gap it only goes back";
  EXPECT_EQ(Find("moon")->anchoredPosition(), home);
  Drag("moon", {205, 150});
  RunSeconds(0.6f);
  EXPECT_EQ(wrongs, 1);
  EXPECT_EQ(Find("moon")->anchoredPosition(), home);
  EXPECT_FALSE(Solved());
}

}  // namespace
}  // namespace teasertest
