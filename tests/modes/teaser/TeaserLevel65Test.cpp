// Level 65: the egg fries only after two seconds out of the shade at a stretch.

#include "TeaserLevelFixture.h"
#include "TeaserLevelTemplate.h"
#include "engine/scene/Node.h"
#include "modes/teaser/levels/TeaserLevel_65.h"

namespace teasertest {
namespace {

// Drags the egg in and out of the shade on a loaded level 65 and steps time to see when it fries.
// The shade's edges are checked apart from that, through the static IsOut, so the timing tests can
// use spots well clear of them.
class TeaserLevel65Test : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    if (HasFatalFailure()) return;
    const LevelTemplate t = LevelTemplate::Load(65);
    ASSERT_NE(Level(t.children, t.components), nullptr);
  }
  void Move(engine::Vec2 to) { ASSERT_TRUE(driver().Drag(Path("eggRed"), to)); }
};

TEST_F(TeaserLevel65Test, TheShadeEndsAtItsEdges) {
  // Each pair sits one unit apart across an edge. The edges still count as shade: x from -144 to
  // 159 and y from -123 to 113, which is not centred on zero.
  const struct {
    engine::Vec2 at;
    bool out;
  } cases[] = {{{0, 0}, false}, {{159, 0}, false}, {{160, 0}, true}, {{-144, 0}, false}, {{-145, 0}, true},
               {{0, 113}, false}, {{0, 114}, true}, {{0, -123}, false}, {{0, -124}, true}};
  for (const auto& c : cases) EXPECT_EQ(pellumo::TeaserLevel_65::IsOut(c.at), c.out) << c.at.x << ", " << c.at.y;
}

TEST_F(TeaserLevel65Test, OutForASecondAndAHalfAndBackDoesNothing) {
  Move({250, -250});
  RunSeconds(1.5f);
  Move({0, 0});
  RunSeconds(2);
  EXPECT_FALSE(topic_->solved());
  EXPECT_TRUE(Find("eggRed")->activeSelf());
}

TEST_F(TeaserLevel65Test, OutInAndOutAgainRestartsTheTwoSeconds) {
  Move({250, -250});
  RunSeconds(1);
  Move({0, 0});
  // The egg has been out for 1 s before this. With the next 1.5 s that makes 2.5 s in total, but
  // only 1.5 s since it came back out.
  Move({-250, 200});
  RunSeconds(1.5f);
  EXPECT_FALSE(topic_->solved()) << "two seconds since the first time out, but not at a stretch";
  RunSeconds(0.7f);
  ASSERT_TRUE(topic_->solved());
  EXPECT_FALSE(Find("eggRed")->activeSelf());
  ASSERT_TRUE(Find("meltedEgg")->activeSelf());
  // The melted egg appears where the egg was left, not at a fixed place.
  EXPECT_NEAR(Anchored("meltedEgg").x, -250, 1);
  EXPECT_NEAR(Anchored("meltedEgg").y, 200, 1);
}

}  // namespace
}  // namespace teasertest
