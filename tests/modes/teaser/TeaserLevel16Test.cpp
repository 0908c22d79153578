// Level 16: the straw turns end-on only for the answer 1, as it is judged right.
#include <gtest/gtest.h>

#include "engine/platform/Texture.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/widgets/InputField.h"
#include "modes/teaser/levels/TeaserLevel_16.h"
#include "tests/modes/teaser/TeaserLevelScreen.h"

namespace teasertest {
namespace {

using TeaserLevel16Test = TeaserLevelScreen;

TEST_F(TeaserLevel16Test, TheStrawTurnsOnlyOnTheAnswerOne) {
  Open(16);
  auto* level = Script<pellumo::TeaserLevel_16>();
  ASSERT_TRUE(level && level->circle);
  const void* sideOn = level->circle->sprite().get();
  for (const char* other : {"2", "0", "two"}) {
    Answer(other);
    EXPECT_EQ(level->circle->sprite().get(), sideOn) << other;
  }
  EXPECT_FALSE(Solved());
  EXPECT_EQ(wrongs, 2) << "2 and 0 are wrong; a word is not judged";
  Find("inputField")->GetComponent<engine::InputField>()->SetText("");  // the word stays in the field
  Answer("1");
  EXPECT_TRUE(Solved());
  EXPECT_EQ(Marks("TeaserRight"), 1);
  ASSERT_NE(level->circle->sprite().get(), sideOn);
  EXPECT_EQ(level->circle->node()->sizeDelta(), level->circle->sprite()->size());
}

}  // namespace
}  // namespace teasertest
