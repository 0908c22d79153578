// Level 35: red and yellow into the warm box, blue into the cool one. Yellow shares the warm
// box; a piece dropped by the other box is wrong and slides home.

#include "TeaserLevelPlay.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevel_35.h"

namespace teasertest {
namespace {

// Turns each drop into a one-step script and waits until the piece has come to rest, so the tests
// read final positions and flags, not ones in mid-slide.
class TeaserLevel35Test : public TeaserLevelPlay {
 protected:
  void Drop(const std::string& piece, engine::Vec2 to) {
    Play("[{\"drag\": \"" + piece + "\", \"to\": [" + std::to_string(to.x) + ", " + std::to_string(to.y) + "]}]");
    RunSeconds(0.6f);  // its slide
  }
};

TEST_F(TeaserLevel35Test, YellowCountsOnTheWarmBoxBesideRedAndAllThreeSolveIt) {
  Open(35);
  auto* level = Script<pellumo::TeaserLevel_35>();
  ASSERT_NE(level, nullptr);
  const engine::Vec2 warm = level->redBorder->anchoredPosition();
  const engine::Vec2 cool = level->blueBorder->anchoredPosition();

  // The drop is 40 right of and 30 below the box's position, yet the piece must end at (+1, +1)
  // from it: a near drop is enough and the slide does the rest.
  Drop("yellow", warm + engine::Vec2{40, -30});
  EXPECT_TRUE(level->yellowDone);
  EXPECT_FALSE(level->yellowDrag->IsEnableDrag()) << "a piece at home no longer follows the finger";
  EXPECT_NEAR(level->yellow->anchoredPosition().x, warm.x + 1, 0.5f);
  EXPECT_NEAR(level->yellow->anchoredPosition().y, warm.y + 1, 0.5f);

  // Red comes from the opposite side and must settle on the same spot, so a box already holding
  // yellow still accepts it. Two pieces home do not solve the level.
  Drop("red", warm + engine::Vec2{-60, 50});
  EXPECT_TRUE(level->redDone);
  EXPECT_NEAR(level->red->anchoredPosition().x, warm.x + 1, 0.5f) << "red and yellow both end on the warm box";
  EXPECT_FALSE(Solved());

  Drop("blue", cool);
  EXPECT_TRUE(level->blueDone);
  // blueDone is already set after the 0.6 s in Drop; the solve is read a tenth of a second later.
  RunSeconds(0.1f);
  EXPECT_TRUE(Solved());
  EXPECT_EQ(wrongs, 0);
}

TEST_F(TeaserLevel35Test, APieceByTheWrongBoxIsWrongAndGoesHomeAndOneFarFromBothStays) {
  struct Case {
    const char* piece;
    bool byWarm;  // dropped by the warm box (else by the cool one)
    int wrongs;
  };
  // Each row expects 1, not a running 1, 2, 3, so this relies on Open starting the wrong count
  // afresh.
  const std::vector<Case> cases = {{"blue", true, 1}, {"yellow", false, 1}, {"red", false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.piece);
    Open(35);
    auto* level = Script<pellumo::TeaserLevel_35>();
    ASSERT_NE(level, nullptr);
    engine::Node* piece = Find(c.piece);
    // Home is read after Open and before the drop, while the piece still lies where the level put
    // it.
    const engine::Vec2 home = piece->anchoredPosition();
    Drop(c.piece, (c.byWarm ? level->redBorder : level->blueBorder)->anchoredPosition());
    EXPECT_EQ(wrongs, c.wrongs);
    EXPECT_NEAR(piece->anchoredPosition().x, home.x, 0.5f);
    EXPECT_NEAR(piece->anchoredPosition().y, home.y, 0.5f);
    // Unlike a piece that reached its box, a rejected one must stay draggable, or the level could
    // no longer be solved.
    EXPECT_TRUE(piece->GetComponent<pellumo::TeaserDragUI>()->IsEnableDrag());
  }
  Open(35);
  Drop("red", {0, -100});
  EXPECT_EQ(wrongs, 0) << "a drop far from both boxes is no try at all";
  EXPECT_NEAR(Find("red")->anchoredPosition().y, -100, 0.5f);
}

}  // namespace
}  // namespace teasertest
