// The wrong-taps block: a tap on one of its objects is wrong at that object, only while the level
// takes answers.

#include "TeaserLevelFixture.h"
#include "engine/scene/Node.h"

namespace teasertest {
namespace {

class TeaserWrongTapsTest : public TeaserLevelFixture {};

// An image with no TeaserDragUI, so a tap on it raises no piece report and the wrong-taps block is
// what judges it.
Json Thing(const std::string& name, engine::Vec2 pos) {
  return {{"name", name},
          {"rect", {{"pos", {pos.x, pos.y}}, {"size", {120, 120}}}},
          {"components", {{{"type", "Image"}, {"sprite", "Texture/white"}}}}};
}

TEST_F(TeaserWrongTapsTest, ATapOnAnObjectIsWrongAtItUntilTheLevelIsSolved) {
  ASSERT_NE(Level({Thing("paper", {-200, 100}), Thing("other", {200, 100})},
                  {{{"type", "BaseTeaserTopic"}}, {{"type", "TeaserWrongTaps"}, {"objects", {"paper"}}}}),
            nullptr);
  ASSERT_TRUE(driver().Tap(Path("paper")));
  EXPECT_EQ(wrongs_, 1);
  ASSERT_EQ(Marks("TeaserWrong"), 1);
  ASSERT_TRUE(driver().Tap(Path("other")));
  EXPECT_EQ(wrongs_, 1) << "only the listed objects are wrong to tap";

  // Solves the level directly, without a right piece to tap. The count then has to stay at 1 for
  // the same "paper" tap that raised it from 0 before.
  topic_->ChooseRight({0, 0});
  ASSERT_TRUE(driver().Tap(Path("paper")));
  EXPECT_EQ(wrongs_, 1) << "a solved level takes no wrong tries";
}

// Calls BuildFromJson itself because Level expects the build to succeed and would fail the test on
// the very refusal wanted here.
TEST_F(TeaserWrongTapsTest, ATemplateWithoutObjectsIsRefused) {
  Json tree = {{"name", "TestLevel"},
               {"rect", {{"anchor", "stretch"}}},
               {"components", {{{"type", "BaseTeaserTopic"}}, {{"type", "TeaserWrongTaps"}}}}};
  EXPECT_FALSE(engine_->templates().BuildFromJson(tree, "test level"));
}

}  // namespace
}  // namespace teasertest
