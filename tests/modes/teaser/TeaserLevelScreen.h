// TeaserLevelPlay with a step per call, for level tests that check something between steps:
// tap, drag or answer by path below the level, and count the marks on it.
#pragma once

#include <string>

#include "engine/base/Math.h"
#include "engine/testing/TestDriver.h"
#include "tests/modes/teaser/TeaserLevelPlay.h"

namespace teasertest {

class TeaserLevelScreen : public TeaserLevelPlay {
 protected:
  engine::TestDriver& driver() { return client_.driver(); }

  // Taps the level's child and lets a frame pass.
  void Tap(const std::string& child);
  // Drags the level's child to an anchored position and lets the drop settle.
  void Drag(const std::string& child, engine::Vec2 to);
  // Types into the level's "inputField" and presses its "confirmBtn".
  void Answer(const std::string& text);
  // Marks of that template ("TeaserRight", "TeaserWrong") on the level now.
  int Marks(const std::string& name);
};

}  // namespace teasertest
