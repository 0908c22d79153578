// Level 39: the pig's head reddens one step a frame while its nose is held; letting go early
// turns it white and the full 205 frames are needed again.

#include "TeaserLevelPlay.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "modes/teaser/levels/TeaserLevel_39.h"

namespace teasertest {
namespace {

class TeaserLevel39Test : public TeaserLevelPlay {};

TEST_F(TeaserLevel39Test, HoldingReddensFrameByFrameAndLettingGoEarlyStartsAgain) {
  Open(39);
  auto* level = Script<pellumo::TeaserLevel_39>();
  ASSERT_NE(level, nullptr);
  Press("noseBtn");
  ASSERT_TRUE(level->isDown);
  const int before = level->initColor;
  RunFrames(20);
  EXPECT_EQ(level->initColor, before - 20) << "one step a frame";
  const auto red = level->pigHead->color();
  EXPECT_FLOAT_EQ(red.r, 1);
  EXPECT_NEAR(red.g, level->initColor / 255.0f, 1e-4);
  EXPECT_LT(red.g, 1);

  RunFrames(200 - (255 - level->initColor));  // 200 frames held in all
  EXPECT_EQ(level->initColor, 55);
  Release();
  EXPECT_FALSE(level->isDown);
  EXPECT_EQ(level->initColor, 255);
  EXPECT_FLOAT_EQ(level->pigHead->color().g, 1);
  EXPECT_FALSE(Solved());

  // 200 more frames are again not enough; 205 are.
  Press("noseBtn");
  RunFrames(200 - (255 - level->initColor));
  EXPECT_EQ(level->initColor, 55);
  EXPECT_FALSE(Solved());
  RunFrames(5);
  EXPECT_TRUE(Solved());
  EXPECT_EQ(level->pigHead->sprite(), pellumo::CommonUtil::LoadTeaserImage("lvl_39_pic_0"));
  EXPECT_FLOAT_EQ(level->pigHead->color().g, 1) << "the blushing picture is shown in its own colours";
  Release();
  EXPECT_EQ(wrongs, 0);
}

TEST_F(TeaserLevel39Test, DraggingThePaintIsAWrongTryAndItSlidesBack) {
  Open(39);
  const engine::Vec2 home = Find("paint")->anchoredPosition();
  Play(R"([{"drag": "paint", "to": [0, 40]}, {"wait": 0.6}])");
  EXPECT_EQ(wrongs, 1);
  EXPECT_NEAR(Find("paint")->anchoredPosition().y, home.y, 0.5f);
}

}  // namespace
}  // namespace teasertest
