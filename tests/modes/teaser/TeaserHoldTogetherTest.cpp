// The hold-together block: one finger on each of its pieces at the same moment is right; a piece
// let go before that is wrong; nothing more is judged once the level is right.

#include "TeaserLevelFixture.h"
#include "modes/teaser/blocks/TeaserHoldTogether.h"

namespace teasertest {
namespace {

// Makes one piece for the level's layout. Build sets two of them 300 apart, and each is 160 wide,
// so a gap of 140 keeps a touch on one from landing on the other.
Json Tile(const std::string& name, engine::Vec2 pos) {
  return {{"name", name},
          {"rect", {{"pos", {pos.x, pos.y}}, {"size", {160, 160}}}},
          {"components", {{{"type", "Image"}, {"sprite", "Texture/white"}}}}};
}

class TeaserHoldTogetherTest : public TeaserLevelFixture {
 protected:
  pellumo::BaseTeaserTopic* Build(bool wrongOnLetGo = true) {
    return Level({Tile("mom", {-150, 0}), Tile("girl", {150, 0})},
                 {{{"type", "TeaserHoldTogether"}, {"pieces", {"mom", "girl"}}, {"wrongOnLetGo", wrongOnLetGo}}});
  }
};

TEST_F(TeaserHoldTogetherTest, BothHeldAtOnceIsRightAndNothingAfterIsJudged) {
  auto* level = Build();
  // Both fingers stay down until ReleaseAll, so the level has to be solved by the holding itself,
  // not by the release.
  ASSERT_TRUE(driver().HoldBoth(Path("mom"), Path("girl")));
  EXPECT_TRUE(level->solved());
  driver().ReleaseAll();
  RunFrames(2);
  EXPECT_EQ(wrongs_, 0) << "letting go after the right judgement is no wrong try";
}

TEST_F(TeaserHoldTogetherTest, ALoneTapOrOneFingerAfterTheOtherIsWrong) {
  struct Case {
    const char* what;
    std::vector<const char*> taps;
    int wrongs;
  };
  const std::vector<Case> cases = {
      {"a lone tap on one", {"mom"}, 1},
      {"one, then the other, each let go", {"girl", "mom"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* level = Build();
    // The count is shared by the cases of this test, so it starts again for each.
    wrongs_ = 0;
    for (const char* piece : c.taps) {
      ASSERT_TRUE(driver().Tap(Path(piece)));
      RunFrames(1);
    }
    EXPECT_EQ(wrongs_, c.wrongs);
    EXPECT_FALSE(level->solved());
    auto* block = driver().Find(kLevel)->GetComponent<pellumo::TeaserHoldTogether>();
    ASSERT_NE(block, nullptr);
    // A released piece must not stay marked as held, or a later tap on the other would complete
    // the pair.
    EXPECT_EQ(block->held, std::vector<bool>({false, false}));
    // The next case builds its level under the same path.
    driver().Find(kLevel)->Destroy();
    RunFrames(1);
  }
}

TEST_F(TeaserHoldTogetherTest, WithoutWrongOnLetGoALoneTapIsNotJudged) {
  auto* level = Build(false);
  ASSERT_TRUE(driver().Tap(Path("mom")));
  RunFrames(1);
  EXPECT_EQ(wrongs_, 0);
  EXPECT_FALSE(level->solved());
}

}  // namespace
}  // namespace teasertest
