// Level 80, the cat and the mushroom: a jump while the cat is small is wrong, yet the cat flies,
// falls off the bottom and everything comes back; after the mushroom the same jump lands on the
// wall and is right.

#include <fstream>

#include "TeaserLevelFixture.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/levels/Parabola.h"

namespace teasertest {
namespace {

class Level80 : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    std::ifstream file(std::string(PELLUMO_SOURCE_DIR) + "/resources/templates/Teaser/TeaserLevel_80.json");
    const Json t = Json::parse(file);
    Level(t["children"].get<std::vector<Json>>(), t["components"].get<std::vector<Json>>());
    ASSERT_NE(topic_, nullptr);
  }
  bool JumpReacts() { return Find("jumpBtn")->GetComponent<engine::Button>()->enabled(); }
};

TEST_F(Level80, ASmallCatsJumpIsWrongFlyingOnAndEverythingComesBack) {
  const engine::Vec2 start = Find("cat")->localPosition();
  ASSERT_TRUE(driver().Tap(Path("jumpBtn")));
  RunFrames(1);
  EXPECT_EQ(wrongs_, 1);
  EXPECT_FALSE(JumpReacts()) << "the button stops reacting while the cat flies";
  RunSeconds(0.5f);
  EXPECT_NE(Find("cat")->localPosition().x, start.x) << "the cat jumps all the same";
  RunSeconds(2);
  EXPECT_EQ(Find("cat")->localPosition().x, start.x) << "the fallen cat is back at its start";
  EXPECT_EQ(Find("cat")->localPosition().y, start.y);
  EXPECT_FALSE(Find("cat")->GetComponent<pellumo::Parabola>()->isShot);
  EXPECT_TRUE(JumpReacts());
  EXPECT_FALSE(topic_->solved());

  // The mushroom goes the moment it touches the cat, so the drag cannot finish on it.
  (void)driver().Drag(Path("mushroom"), {start.x + 80, start.y});
  RunFrames(2);
  EXPECT_FALSE(Find("mushroom")->activeSelf());
  EXPECT_EQ(Find("cat")->localScale().x, 1);
  ASSERT_TRUE(driver().Tap(Path("jumpBtn")));
  RunSeconds(1.5f);
  EXPECT_TRUE(topic_->solved());
  EXPECT_GE(Find("cat")->localPosition().x, 220);
  EXPECT_EQ(wrongs_, 1);
}

}  // namespace
}  // namespace teasertest
