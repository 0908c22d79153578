// Level 26: the juice dropped into the boy's hand (a box 100 wide and 50 high around
// (-175, 105)) slides onto the hand and is right half a second later; anything else dropped
// there is wrong and goes back; a drop beside the hand is nothing.

#include "TeaserLevelPlay.h"
#include "modes/teaser/levels/TeaserLevel_26.h"

namespace teasertest {
namespace {

class TeaserLevel26Test : public TeaserLevelPlay {};

TEST_F(TeaserLevel26Test, TheHandIsABoxAroundItsPlace) {
  struct Case {
    engine::Vec2 p;
    bool in;
  };
  const std::vector<Case> cases = {{{-175, 105}, true},  {{-126, 80.5f}, true}, {{-125, 105}, false},
                                   {{-225, 105}, false}, {{-175, 130}, false},  {{-175, 81}, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(pellumo::TeaserLevel_26::InHand(c.p), c.in) << c.p.x << ", " << c.p.y;
  }
}

TEST_F(TeaserLevel26Test, JuiceInTheHandIsRightAfterItsSlideAndOtherThingsThereAreWrong) {
  Open(26);
  const engine::Vec2 cookieHome = Find("cookie")->anchoredPosition();
  Play(R"([{"drag": "cookie", "to": [-170, 110]}, {"wait": 0.6}])");
  EXPECT_EQ(wrongs, 1);
  EXPECT_NEAR(Find("cookie")->anchoredPosition().x, cookieHome.x, 0.5f);

  Play(R"([{"drag": "juice", "to": [-175, 140]}])");  // above the hand
  RunSeconds(1);
  EXPECT_FALSE(Solved());
  EXPECT_EQ(wrongs, 1);

  Play(R"([{"drag": "juice", "to": [-150, 115]}])");
  RunSeconds(0.3f);
  EXPECT_FALSE(Solved()) << "right comes half a second after the drop";
  EXPECT_TRUE(Find("maskGO")->activeSelf()) << "the blocker is up meanwhile";
  RunSeconds(0.3f);
  EXPECT_TRUE(Solved());
  EXPECT_NEAR(Find("juice")->anchoredPosition().x, -175, 0.5f);
  EXPECT_NEAR(Find("juice")->anchoredPosition().y, 100, 0.5f);
}

}  // namespace
}  // namespace teasertest
