/*
 * Turns each step into a driver action on the open level, then runs frames so the level can react
 * before the test looks. A failed step ends only its helper; the calling test carries on.
 */
#include "tests/modes/teaser/TeaserLevelScreen.h"

#include <gtest/gtest.h>

#include "engine/scene/Node.h"

namespace teasertest {

void TeaserLevelScreen::Tap(const std::string& child) {
  auto tapped = driver().Tap(PathOf(child));
  ASSERT_TRUE(tapped) << tapped.error().message;
  RunFrames(1);
}

void TeaserLevelScreen::Drag(const std::string& child, engine::Vec2 to) {
  auto dragged = driver().Drag(PathOf(child), to);
  ASSERT_TRUE(dragged) << dragged.error().message;
  RunFrames(2);
}

void TeaserLevelScreen::Answer(const std::string& text) {
  auto typed = driver().TypeText(PathOf("inputField"), text);
  // When typing fails, this returns before the confirm button is tapped.
  ASSERT_TRUE(typed) << typed.error().message;
  Tap("confirmBtn");
}

int TeaserLevelScreen::Marks(const std::string& name) {
  engine::Node* level = Level();
  int count = 0;
  for (size_t i = 0; level && i < level->childCount(); ++i)
    if (level->child(i)->name() == name && !level->child(i)->IsDestroying()) ++count;
  return count;
}

}  // namespace teasertest
