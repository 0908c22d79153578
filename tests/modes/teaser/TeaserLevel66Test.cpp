// Level 66, the face of vegetables, on the real level screen: a piece is placed only when it is
// let go inside its own box, and the face is right once all three are placed.

#include "TeaserLevelScreenFixture.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"

namespace teasertest {
namespace {

class TeaserLevel66Test : public TeaserLevelScreenFixture {
 protected:
  void SetUp() override {
    TeaserLevelScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    Open(66);
  }
  engine::Vec2 At(const char* piece) { return Child(piece)->localPosition(); }
  bool Frozen(const char* piece) { return !Child(piece)->GetComponent<pellumo::TeaserDragUI>()->IsEnableDrag(); }
};

TEST_F(TeaserLevel66Test, APieceIsPlacedOnlyInsideItsBox) {
  const struct {
    const char* piece;
    engine::Vec2 drop;
    bool placed;
    engine::Vec2 place;
  } cases[] = {
      {"havuc", {0, 300}, false, {}},         {"havuc", {0, 260}, true, {-30, 240}},
      {"havuc", {-30, 240}, false, {}},       {"havuc", {20, 290}, true, {-30, 240}},
      {"olives", {16, 170}, false, {}},       {"olives", {-28, 150}, true, {0, 170}},
      {"turp", {41, 90}, false, {}},          {"turp", {40, 65}, true, {20, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.piece) + " dropped at " + std::to_string(c.drop.x) + ", " + std::to_string(c.drop.y));
    Open(66);
    ASSERT_FALSE(HasFatalFailure());
    Drag(c.piece, c.drop);
    RunFrames(2);
    EXPECT_EQ(Frozen(c.piece), c.placed);
    const engine::Vec2 expected = c.placed ? c.place : c.drop;
    EXPECT_NEAR(At(c.piece).x, expected.x, 0.01f);
    EXPECT_NEAR(At(c.piece).y, expected.y, 0.01f);
    EXPECT_FALSE(Solved());
  }
}

TEST_F(TeaserLevel66Test, TheFaceIsRightOnceAllThreeArePlacedAndNotBefore) {
  Drag("olives", {-6, 170});
  Drag("turp", {20, 88});
  RunFrames(2);
  EXPECT_FALSE(Solved());
  Tap("olives");  // a placed piece still answers a tap, and a tap is no answer to this face
  EXPECT_EQ(wrongs_, 1);
  Drag("havuc", {-20, 270});
  RunFrames(2);
  EXPECT_TRUE(Solved());
  EXPECT_EQ(wrongs_, 1);
}

}  // namespace
}  // namespace teasertest
