// Level 44: the cigarette fades by a third a tap and the third tap solves the level; dragging
// grandpa is a wrong try.

#include "TeaserLevelPlay.h"
#include "engine/render/Image.h"
#include "modes/teaser/levels/TeaserLevel_44.h"

namespace teasertest {
namespace {

class TeaserLevel44Test : public TeaserLevelPlay {};

TEST_F(TeaserLevel44Test, ThreeTapsFadeTheCigaretteToNothing) {
  Open(44);
  auto* level = Script<pellumo::TeaserLevel_44>();
  ASSERT_NE(level, nullptr);
  EXPECT_FLOAT_EQ(level->cigaretteImg->color().a, 1);
  const float expected[] = {2.0f / 3, 1.0f / 3, 0};
  for (int tap = 0; tap < 3; ++tap) {
    SCOPED_TRACE(tap + 1);
    EXPECT_FALSE(Solved());
    Play(R"([{"tap": "cigaretteBtn"}])");
    EXPECT_NEAR(level->cigaretteImg->color().a, expected[tap], 1e-5);
  }
  EXPECT_TRUE(Solved());
  Play(R"([{"tap": "cigaretteBtn"}])");
  EXPECT_FLOAT_EQ(level->cigaretteImg->color().a, 0) << "a tap after the end leaves it gone";
}

TEST_F(TeaserLevel44Test, DraggingGrandpaIsAWrongTry) {
  Open(44);
  Play(R"([{"drag": "grandpa", "to": [0, -250]}])");
  EXPECT_EQ(wrongs, 1);
  EXPECT_FALSE(Solved());
}

}  // namespace
}  // namespace teasertest
