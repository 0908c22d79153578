// Level 13: five pieces dealt on five places; any drop checks the dog and its bone; a wrong food
// dropped on the dog is wrong and goes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "engine/scene/Node.h"
#include "modes/teaser/levels/TeaserLevel_13.h"
#include "tests/modes/teaser/TeaserLevelScreen.h"

namespace teasertest {
namespace {

using TeaserLevel13Test = TeaserLevelScreen;

TEST_F(TeaserLevel13Test, DealsTheFivePlacesInChangingOrders) {
  const std::set<std::pair<float, float>> places = {{-22.8f, 94.8f}, {-166, -160}, {168.2f, 304}, {147, -156}, {-179, 320}};
  std::set<std::pair<float, float>> dogPlaces;
  for (int open = 0; open < 12; ++open) {
    Open(13);
    std::set<std::pair<float, float>> dealt;
    for (const char* name : {"carrot", "fish", "banana", "dog", "bone"}) {
      const engine::Vec2 at = Find(name)->anchoredPosition();
      dealt.insert({at.x, at.y});
    }
    EXPECT_EQ(dealt, places) << "every place holds one piece";
    const engine::Vec2 dog = Find("dog")->anchoredPosition();
    dogPlaces.insert({dog.x, dog.y});
  }
  EXPECT_GT(dogPlaces.size(), 1u) << "twelve openings all dealt the dog the same place";
}

TEST_F(TeaserLevel13Test, AnyDropChecksTheBoneEvenFarFromTheDog) {
  Open(13);
  const engine::Vec2 dog = Find("dog")->anchoredPosition();
  Find("bone")->SetAnchoredPosition({dog.x + 60, dog.y + 40});  // already close, no drop yet
  RunFrames(2);
  EXPECT_FALSE(Solved());
  // The fish goes wherever is free, far from the dog.
  const engine::Vec2 free = dog.y > 0 ? engine::Vec2{0, -300} : engine::Vec2{0, 200};
  Drag("fish", free);
  EXPECT_EQ(Find("maskGO")->activeSelf(), true) << "input is blocked while the bone settles";
  RunSeconds(0.6f);
  EXPECT_TRUE(Solved());
  EXPECT_EQ(Find("bone")->anchoredPosition(), (engine::Vec2{dog.x, dog.y + pellumo::TeaserLevel_13::kMouthRise}));
  EXPECT_EQ(wrongs, 0);
}

TEST_F(TeaserLevel13Test, AWrongFoodOnTheDogIsWrongAndGoesBack) {
  Open(13);
  Drag("dog", {0, -40});
  const engine::Vec2 carrot = Find("carrot")->anchoredPosition();
  Drag("carrot", {10, -40});
  RunSeconds(0.6f);
  EXPECT_EQ(wrongs, 1);
  EXPECT_EQ(Find("carrot")->anchoredPosition(), carrot);
  EXPECT_FALSE(Solved());
  Drag("bone", {0, -40});
  RunSeconds(0.6f);
  EXPECT_TRUE(Solved());
}

}  // namespace
}  // namespace teasertest
