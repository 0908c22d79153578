// Level 40: the orange counter skips 5, so green is right after exactly ten orange presses.

#include "TeaserLevelPlay.h"
#include "engine/render/Text.h"
#include "modes/teaser/levels/TeaserLevel_40.h"

namespace teasertest {
namespace {

// Builds the tap script as a JSON list. A comma goes before every step but the first, so
// Presses(2, true) gives orange, orange, green, and Presses(0, true) gives green alone with no
// leading comma.
std::string Presses(int orange, bool green) {
  std::string steps = "[";
  for (int i = 0; i < orange; ++i) steps += std::string(i ? "," : "") + "{\"tap\": \"orangeBtn\"}";
  if (green) steps += std::string(orange ? "," : "") + "{\"tap\": \"greenBtn\"}";
  return steps + "]";
}

class TeaserLevel40Test : public TeaserLevelPlay {};

TEST_F(TeaserLevel40Test, GreenIsRightOnlyWhenTheCounterShowsEleven) {
  struct Case {
    int orange;
    const char* shows;
    bool solved;
  };
  // Up to four presses the text equals the count; from the fifth it runs one ahead, so 5 shows 6
  // and 10 shows 11. With no press it is blank, not 0.
  const std::vector<Case> cases = {{4, "4", false}, {5, "6", false}, {10, "11", true}, {11, "12", false}, {0, "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.orange) + " orange presses");
    Open(40);
    auto* level = Script<pellumo::TeaserLevel_40>();
    ASSERT_NE(level, nullptr);
    Play(Presses(c.orange, false));
    EXPECT_EQ(level->orangeText->text(), c.shows);
    Play("[{\"tap\": \"greenBtn\"}]");
    EXPECT_EQ(Solved(), c.solved);
    // A wrong green is counted as a reset, not in wrongs.
    EXPECT_EQ(ResetTries(), c.solved ? 0 : 1);
    EXPECT_EQ(wrongs, 0) << "a reset level shows no wrong mark";
  }
}

TEST_F(TeaserLevel40Test, AWrongTryStartsTheCountAfresh) {
  Open(40);
  auto* level = Script<pellumo::TeaserLevel_40>();
  ASSERT_NE(level, nullptr);
  Play(Presses(5, true));
  Play(Presses(3, false));  // while the level is resetting: not counted
  RunSeconds(1.05f);
  EXPECT_EQ(level->clickOrangeCount, 0);
  EXPECT_EQ(level->orangeText->text(), "");
  EXPECT_EQ(level->greenText->text(), "");
  // Ten presses reach 11 only from zero; any left over from the five or the three before would
  // overshoot it.
  Play(Presses(10, true));
  EXPECT_TRUE(Solved());
}

}  // namespace
}  // namespace teasertest
