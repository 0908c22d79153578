// Level 29: orange three times, green three times, a wait while green is grey, green twice more.
// Every other order is a wrong try that puts the level back to its start a second later.

#include "TeaserLevelPlay.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "modes/teaser/levels/TeaserLevel_29.h"

namespace teasertest {
namespace {

std::string Taps(const char* button, int times) {
  std::string steps;
  for (int i = 0; i < times; ++i) steps += std::string(steps.empty() ? "" : ",") + "{\"tap\": \"" + button + "\"}";
  return steps;
}

class TeaserLevel29Test : public TeaserLevelPlay {};

TEST_F(TeaserLevel29Test, OnlyTheOrderWithTheGreyPauseSolvesIt) {
  struct Case {
    const char* what;
    std::string steps;
    int resets;
    bool solved;
  };
  const std::string threeAndThree = Taps("orangeBtn", 3) + "," + Taps("greenBtn", 3);
  const std::vector<Case> cases = {
      {"green pressed at once while grey", threeAndThree + "," + Taps("greenBtn", 1), 1, false},
      {"the wait, then green twice", threeAndThree + ",{\"wait\": 2.05}," + Taps("greenBtn", 2), 0, true},
      {"three orange presses are still fine", Taps("orangeBtn", 3), 0, false},
      {"a fourth orange press", Taps("orangeBtn", 4), 1, false},
      {"green first", Taps("greenBtn", 1), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open(29);
    Play("[" + c.steps + "]");
    RunFrames(1);
    EXPECT_EQ(ResetTries(), c.resets);
    EXPECT_EQ(Solved(), c.solved);
    EXPECT_EQ(wrongs, 0) << "a reset level shows no wrong mark";
  }
}

TEST_F(TeaserLevel29Test, TheGreenButtonGreysForTwoSecondsAndAWrongTryResetsEverything) {
  Open(29);
  auto* level = Script<pellumo::TeaserLevel_29>();
  ASSERT_NE(level, nullptr);
  const auto green = pellumo::CommonUtil::LoadTeaserImage("lvl_29_pic_1");
  const auto grey = pellumo::CommonUtil::LoadTeaserImage("lvl_29_pic_0");
  ASSERT_TRUE(green && grey);
  Play("[" + Taps("orangeBtn", 3) + "," + Taps("greenBtn", 3) + "]");
  EXPECT_TRUE(level->isChange);
  EXPECT_EQ(level->green->sprite(), grey);
  EXPECT_EQ(level->orangeText->text(), "3");
  EXPECT_EQ(level->greenText->text(), "3");
  RunSeconds(2.05f);
  EXPECT_FALSE(level->isChange);
  EXPECT_EQ(level->green->sprite(), green);

  // A wrong try while grey: the level blocks, then is back at its start a second later.
  Play("[" + Taps("orangeBtn", 3) + "]");  // the fourth orange press
  EXPECT_EQ(level->status, pellumo::TeaserStatus::DONE);
  RunSeconds(1.05f);
  EXPECT_EQ(level->status, pellumo::TeaserStatus::READY);
  EXPECT_TRUE(level->compare.empty());
  EXPECT_EQ(level->orangeText->text(), "");
  EXPECT_EQ(level->greenText->text(), "");

  // From the start again, the whole answer works.
  Play("[" + Taps("orangeBtn", 3) + "," + Taps("greenBtn", 3) + ",{\"wait\": 2.05}," + Taps("greenBtn", 2) + "]");
  EXPECT_TRUE(Solved());
}

TEST_F(TeaserLevel29Test, AResetDuringTheGreyPauseCancelsThePendingColourChange) {
  Open(29);
  auto* level = Script<pellumo::TeaserLevel_29>();
  ASSERT_NE(level, nullptr);
  Play("[" + Taps("orangeBtn", 3) + "," + Taps("greenBtn", 3) + ",{\"wait\": 0.5}," + Taps("greenBtn", 1) + "]");
  EXPECT_EQ(ResetTries(), 1);
  RunSeconds(1.05f);  // reset; the old timer would have fired 0.5 s later
  Play("[" + Taps("orangeBtn", 3) + "," + Taps("greenBtn", 3) + ",{\"wait\": 0.6}]");
  EXPECT_TRUE(level->isChange) << "the cancelled timer of the try before ended this pause early";
}

}  // namespace
}  // namespace teasertest
