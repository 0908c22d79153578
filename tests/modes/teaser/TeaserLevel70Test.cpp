// Level 70: the sky is clear only when no cloud covers the sun; the big cloud covers it from
// anywhere in the band 280 < y < 330, however far to the side.

#include "TeaserLevelFixture.h"
#include "TeaserLevelTemplate.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevel_70.h"

namespace teasertest {
namespace {

using pellumo::TeaserLevel_70;

// Checks which cloud positions hide the sun, first as plain calls to the static Covers, with no
// level loaded, then by dragging the clouds on a real level 70. The table settles the exact limits
// for each cloud, and the played test shows that one covering cloud is enough to keep the level
// unsolved.
TEST(TeaserLevel70Covers, EachCloudHasItsOwnBox) {
  // Cloud 2 has a box and a band. At {130, 250} the box alone covers, as y is outside the band; at
  // {-360, 281} only the band does, since x is far past the box. The band's limits 280 and 330
  // themselves do not cover.
  const struct {
    int cloud;
    engine::Vec2 at;
    bool covers;
  } cases[] = {
      {0, {0, 300}, true},    {0, {90, 300}, true},    {0, {91, 300}, false},  {0, {-110, 300}, false},
      {0, {0, 225}, false},   {0, {0, 364}, true},     {1, {100, 300}, true},  {1, {101, 300}, false},
      {1, {0, 230}, false},   {1, {0, 354}, true},     {2, {130, 250}, true},  {2, {131, 250}, false},
      {2, {0, 200}, false},   {2, {0, 379}, true},     {2, {-360, 281}, true}, {2, {360, 329}, true},
      {2, {360, 330}, false}, {2, {360, 280}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TeaserLevel_70::Covers(c.cloud, c.at), c.covers) << "cloud " << c.cloud << " at " << c.at.x << ", " << c.at.y;
}

class TeaserLevel70Test : public TeaserLevelFixture {
 protected:
  void SetUp() override {
    TeaserLevelFixture::SetUp();
    if (HasFatalFailure()) return;
    const LevelTemplate t = LevelTemplate::Load(70);
    ASSERT_NE(Level(t.children, t.components), nullptr);
  }
  void Move(const char* cloud, engine::Vec2 to) { ASSERT_TRUE(driver().Drag(Path(cloud), to)); }
};

TEST_F(TeaserLevel70Test, ClearOnlyWhenNoCloudCovers) {
  Move("cloud2", {0, 60});
  // x = 300 is far outside this cloud's box, but y = 300 lies in the band, so it alone still
  // blocks the solution.
  Move("cloud2", {300, 300});
  Move("cloud1", {220, 100});
  Move("cloud0", {-220, 100});
  RunFrames(2);
  EXPECT_FALSE(topic_->solved()) << "the big cloud at the side of the sun's band still covers it";
  // Same x as before; only leaving the band makes the difference.
  Move("cloud2", {300, 60});
  RunFrames(2);
  EXPECT_TRUE(topic_->solved());
  // Solving the level also locks all three clouds against dragging.
  for (const char* cloud : {"cloud0", "cloud1", "cloud2"})
    EXPECT_FALSE(Find(cloud)->GetComponent<pellumo::TeaserDragUI>()->IsEnableDrag()) << cloud;
}

}  // namespace
}  // namespace teasertest
