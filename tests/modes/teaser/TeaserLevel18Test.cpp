// Level 18: the order of taps is judged on the tap of "5"; the two smallest may come either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/teaser/levels/TeaserLevel_18.h"
#include "tests/modes/teaser/TeaserLevelScreen.h"

namespace teasertest {
namespace {

// Plays a list of taps by node name, in the order given, so each test can state a whole answer as
// data.
class TeaserLevel18Test : public TeaserLevelScreen {
 protected:
  void TapAll(const std::vector<std::string>& names) {
    for (const auto& name : names) Tap(name);
  }
};

TEST_F(TeaserLevel18Test, JudgesTheWholeOrderOnTheBiggest) {
  // Repeats are recorded too: 1,1,2,3,4,5 is wrong although its distinct taps are in order. A lone
  // 5 is judged at once, as wrong.
  struct Case {
    std::vector<std::string> taps;
    bool right;
  } cases[] = {
      {{"1", "2", "3", "4", "5"}, true},
      {{"2", "1", "3", "4", "5"}, true},
      {{"1", "3", "2", "4", "5"}, false},
      {{"1", "1", "2", "3", "4", "5"}, false},
      {{"5"}, false},
  };
  for (const auto& c : cases) {
    Open(18);
    // The wrong count is compared with its value before the taps, so tries from earlier rows do
    // not matter.
    const int wrongsBefore = wrongs;
    TapAll(c.taps);
    SCOPED_TRACE(c.taps.size());
    EXPECT_EQ(Solved(), c.right);
    EXPECT_EQ(wrongs - wrongsBefore, c.right ? 0 : 1);
    RunSeconds(1.2f);
  }
}

TEST_F(TeaserLevel18Test, AWrongOrderStartsAfreshAndTapsBeforeTheBiggestAreOnlyRecorded) {
  Open(18);
  auto* level = Script<pellumo::TeaserLevel_18>();
  ASSERT_NE(level, nullptr);
  TapAll({"1", "3", "2", "4"});
  EXPECT_EQ(level->Order(), "1,3,2,4");
  EXPECT_EQ(wrongs, 0) << "nothing is judged before the tap on 5";
  Tap("5");
  EXPECT_EQ(wrongs, 1);
  EXPECT_TRUE(level->containsList.empty()) << "a wrong order is forgotten";
  // If the failed 1,3,2,4,5 were still recorded, these taps would make a list of ten and be judged
  // wrong.
  TapAll({"1", "2", "3", "4", "5"});
  EXPECT_TRUE(Solved());
  EXPECT_EQ(wrongs, 1);
}

}  // namespace
}  // namespace teasertest
