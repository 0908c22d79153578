// Level 4: the goat is dealt one of the six places; the sheep keep the other five, none hidden.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "engine/scene/Node.h"
#include "tests/modes/teaser/TeaserLevelScreen.h"

namespace teasertest {
namespace {

using TeaserLevel4Test = TeaserLevelScreen;

TEST_F(TeaserLevel4Test, TheGoatTakesANewPlaceAndTheSheepFillTheRest) {
  // The coordinates are compared exactly, so a piece must stand on its place to the last digit.
  // Two animals on one place would collapse into one entry and leave the set short of six.
  const std::set<std::pair<float, float>> grid = {{-222.8f, 245}, {3.3f, -41.3f}, {209.9f, -41.3f},
                                                  {-222.8f, -41.3f}, {3.3f, 245}, {209.9f, 245}};
  std::set<std::pair<float, float>> goatPlaces;
  // The deal is random, so one opening proves nothing; with an even deal, fifteen goats in the
  // same place would be a chance of one in 6 to the 14th.
  for (int open = 0; open < 15; ++open) {
    Open(4);
    std::set<std::pair<float, float>> taken;
    for (const std::string name : {"right_btn", "sheep_1", "sheep_2", "sheep_3", "sheep_4", "sheep_5"}) {
      const engine::Vec2 at = Find(name)->anchoredPosition();
      taken.insert({at.x, at.y});
    }
    EXPECT_EQ(taken, grid) << "each of the six places holds one animal";
    const engine::Vec2 goat = Find("right_btn")->anchoredPosition();
    goatPlaces.insert({goat.x, goat.y});
  }
  EXPECT_GT(goatPlaces.size(), 1u);
  // The wrong tap comes first because it must leave the level open for the goat.
  Tap("sheep_3");
  EXPECT_EQ(wrongs, 1);
  Tap("right_btn");
  EXPECT_TRUE(Solved());
}

}  // namespace
}  // namespace teasertest
