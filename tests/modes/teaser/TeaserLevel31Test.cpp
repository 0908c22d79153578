// Level 31: pinched below a factor of 0.3 the field hides the tiny ant and shows the pebble;
// spread again, both come back. The answer is typed whatever the zoom.

#include "TeaserLevelPlay.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "modes/teaser/blocks/TeaserPinchZoom.h"
#include "modes/teaser/levels/TeaserLevel_31.h"

namespace teasertest {
namespace {

class TeaserLevel31Test : public TeaserLevelPlay {};

TEST_F(TeaserLevel31Test, TheTinyAntAndTheBigStoneGoBelowAThirdOfTheSize) {
  Open(31);
  auto* level = Script<pellumo::TeaserLevel_31>();
  auto* zoom = Level()->GetComponent<pellumo::TeaserPinchZoom>();
  ASSERT_TRUE(level && zoom);
  const auto big = pellumo::CommonUtil::LoadTeaserImage("lvl_31_pic_1");
  const auto small = pellumo::CommonUtil::LoadTeaserImage("lvl_31_pic_3");
  ASSERT_TRUE(big && small);

  Play(R"([{"pinch": "target", "from": 400, "to": 200, "steps": 30}])");  // 1 down to 0.4
  EXPECT_GE(zoom->distance, 0.3f);
  EXPECT_TRUE(level->ant->activeSelf());
  EXPECT_EQ(level->stone->sprite(), big);

  Play(R"([{"pinch": "target", "from": 400, "to": 100, "steps": 40}])");  // held at 0.25
  EXPECT_FLOAT_EQ(zoom->distance, 0.25f);
  EXPECT_FALSE(level->ant->activeSelf());
  EXPECT_EQ(level->stone->sprite(), small);

  Play(R"([{"pinch": "target", "from": 100, "to": 400, "steps": 10}])");  // up to 0.45
  EXPECT_TRUE(level->ant->activeSelf());
  EXPECT_EQ(level->stone->sprite(), big);

  Play(R"([{"type": "inputField", "text": " 17 "}, {"tap": "confirmBtn"}])");
  EXPECT_TRUE(Solved());
}

}  // namespace
}  // namespace teasertest
