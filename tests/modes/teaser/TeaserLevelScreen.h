// A teaser level opened on the real level screen, as the player meets it, for the tests of a
// level's own edge cases: the level's node paths, its script, and what it judged (wrong
// judgements raised, whether it was solved, the marks on it).
#pragma once

#include <string>

#include "engine/base/Math.h"
#include "engine/testing/TestDriver.h"
#include "modes/teaser/BaseTeaserTopic.h"
#include "tests/support/CoreFixture.h"

namespace teasertest {

class TeaserLevelScreen : public coretest::CoreFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens level `level` afresh (fails the test when it does not load), closing a result dialog
  // a solved level left.
  void Open(int level);
  engine::Node* LevelObject();
  pellumo::BaseTeaserTopic* Topic();
  template <typename T>
  T* Script() {
    engine::Node* level = LevelObject();
    return level ? level->GetComponent<T>() : nullptr;
  }
  // The driver's path of a node below the level object.
  std::string Path(const std::string& child);
  engine::Node* Find(const std::string& child) { return driver().Find(Path(child)); }
  engine::TestDriver& driver() { return client_.driver(); }

  // Taps the level's child and lets a frame pass.
  void Tap(const std::string& child);
  // Drags the level's child to an anchored position and lets the drop settle.
  void Drag(const std::string& child, engine::Vec2 to);
  // Types into the level's "inputField" and presses its "confirmBtn".
  void Answer(const std::string& text);

  bool Solved() { return Topic() && Topic()->solved(); }
  // Marks of that template ("TeaserRight", "TeaserWrong") on the level now.
  int Marks(const std::string& name);

  int wrongs_ = 0;  // TEASER_CHOOSE_WRONG raised since SetUp
};

}  // namespace teasertest
