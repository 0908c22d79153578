// Level 30: four taps on the sleeping dog change nothing to see; the fifth wakes it (its own
// picture at the picture's own size) and solves the level. Dragging the other things is wrong.

#include "TeaserLevelPlay.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "modes/teaser/levels/TeaserLevel_30.h"

namespace teasertest {
namespace {

class TeaserLevel30Test : public TeaserLevelPlay {};

TEST_F(TeaserLevel30Test, TheFifthTapWakesTheDog) {
  Open(30);
  auto* level = Script<pellumo::TeaserLevel_30>();
  ASSERT_NE(level, nullptr);
  const auto asleep = level->dog->sprite();
  const engine::Vec2 size = level->dog->node()->sizeDelta();
  for (int tap = 1; tap <= 4; ++tap) {
    SCOPED_TRACE(tap);
    Play(R"([{"tap": "dogBtn"}])");
    EXPECT_EQ(level->clickDogCount, tap);
    EXPECT_EQ(level->dog->sprite(), asleep);
    EXPECT_EQ(level->dog->node()->sizeDelta().x, size.x);
    EXPECT_FALSE(Solved());
  }
  Play(R"([{"tap": "dogBtn"}])");
  const auto awake = pellumo::CommonUtil::LoadTeaserImage("lvl_30_pic_6");
  ASSERT_TRUE(awake);
  EXPECT_EQ(level->dog->sprite(), awake);
  EXPECT_TRUE(Solved());
  EXPECT_EQ(wrongs, 0);
}

TEST_F(TeaserLevel30Test, EveryDragOfTheOtherThingsIsAWrongTry) {
  Open(30);
  Play(R"([{"drag": "clock", "to": [0, 40]}, {"wait": 0.6}, {"drag": "bone", "to": [0, 40]}, {"wait": 0.6},
           {"drag": "clock", "to": [100, -100]}])");
  EXPECT_EQ(wrongs, 3);
  EXPECT_FALSE(Solved());
}

}  // namespace
}  // namespace teasertest
