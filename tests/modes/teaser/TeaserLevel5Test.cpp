// Level 5: eleven is right however it is written as a whole number; text is not an answer.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Node.h"
#include "engine/widgets/InputField.h"
#include "tests/modes/teaser/TeaserLevelScreen.h"

namespace teasertest {
namespace {

using TeaserLevel5Test = TeaserLevelScreen;

TEST_F(TeaserLevel5Test, ElevenWrittenAnyWayIsRightAndLettersAreNotJudged) {
  struct Case {
    const char* typed;
    int wrongs;       // wrong judgements it makes
    bool right;
    const char* left;  // what the field holds afterwards
  } cases[] = {
      {" 11 ", 0, true, " 11 "}, {"+11", 0, true, "+11"}, {"11a", 0, false, "11a"}, {"9", 1, false, ""},
  };
  for (const auto& c : cases) {
    Open(5);
    const int before = wrongs;
    Answer(c.typed);
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Solved(), c.right);
    EXPECT_EQ(wrongs - before, c.wrongs);
    EXPECT_EQ(Find("inputField")->GetComponent<engine::InputField>()->text(), c.left);
    RunSeconds(1.2f);
  }
}

}  // namespace
}  // namespace teasertest
