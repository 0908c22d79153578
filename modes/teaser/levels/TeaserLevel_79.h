#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/services/RandomSource.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

class Apple;

// Level 79: catch the falling apples. Every second an apple is launched from the top (falling)
// or from the bottom (rising), one of at most CACHE_COUNT copies of the hidden `apple`. The
// title counts the apples still to catch: a falling apple caught counts down, a rising one counts
// back up (and is marked wrong where it was). At 0 the apples go, the launching stops and the
// level is right at its middle.
//
// Template fields: titleText (path of the Text counting down; default the title), apple (path of
// the hidden apple to copy), seed (the launches' random sequence; 0: a fresh one each time).
class TeaserLevel_79 : public BaseTeaserTopic {
 public:
  static constexpr int TOTAL_APPLE = 3;
  static constexpr int CACHE_COUNT = 6;
  static constexpr const char* TITLE = "Catch {0} Falling Apples!";

  engine::Text* titleText = nullptr;
  engine::Node* apple = nullptr;
  std::vector<engine::Handle<Apple>> apples;
  int pickNum = TOTAL_APPLE;
  std::uint64_t seed = 0;

  // The title for `count` apples to catch.
  static std::string TitleFor(int count);
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void Spawn();
  void Launch(Apple& one);
  void OnPick(int dir, engine::Vec2 where);

  engine::RandomSource random_;
  engine::Tween spawner_;
};

}  // namespace pellumo
