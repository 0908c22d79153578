// Level 43: the monsters stay until the hero is pinched to twice his size; then they go, the
// hero shows his big picture and the level is right. Tapping a monster is wrong.

#include "TeaserLevelPlay.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "modes/teaser/blocks/TeaserPinchZoom.h"
#include "modes/teaser/levels/TeaserLevel_43.h"

namespace teasertest {
namespace {

class TeaserLevel43Test : public TeaserLevelPlay {};

TEST_F(TeaserLevel43Test, OnlyTheFullSizeChasesTheMonstersOff) {
  Open(43);
  auto* level = Script<pellumo::TeaserLevel_43>();
  auto* zoom = Level()->GetComponent<pellumo::TeaserPinchZoom>();
  ASSERT_TRUE(level && zoom);
  Play(R"([{"tap": "monster2"}])");
  EXPECT_EQ(wrongs, 1);

  Play(R"([{"pinch": "target", "from": 100, "to": 400, "steps": 45}])");  // 1 up to 1.9
  EXPECT_LT(zoom->distance, 2);
  EXPECT_TRUE(level->monster1->activeSelf());
  EXPECT_TRUE(level->monster2->activeSelf());
  EXPECT_FALSE(Solved());

  Play(R"([{"pinch": "target", "from": 100, "to": 400, "steps": 10}])");
  EXPECT_FLOAT_EQ(zoom->distance, 2);
  EXPECT_FALSE(level->monster1->activeSelf());
  EXPECT_FALSE(level->monster2->activeSelf());
  EXPECT_EQ(level->target->sprite(), pellumo::CommonUtil::LoadTeaserImage("lvl_43_pic_3"));
  EXPECT_TRUE(Solved());
}

}  // namespace
}  // namespace teasertest
