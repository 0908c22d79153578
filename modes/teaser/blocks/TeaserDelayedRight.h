#pragma once

#include "engine/base/Math.h"
#include "engine/tween/Tween.h"
#include "modes/teaser/blocks/TeaserBlock.h"

namespace engine {
class Node;
}

namespace pellumo {

// Delayed right: on a right report the level shows its input blocker (`maskGO`, so nothing more
// can be done meanwhile) and may slide a piece into place, then is right at the report's position
// `delay` seconds later. A level whose `answers` is "delayedRight" sends its right reports here;
// a script may call Trigger itself. Only the first trigger counts.
//
// Template fields: maskGO (path of the blocker, usually a transparent full-level image; hidden
// in the template), delay (seconds, 0.5).
class TeaserDelayedRight : public TeaserBlock {
 public:
  engine::Node* maskGO = nullptr;
  float delay = 0.5f;

  // Right at `at` after `delay`; with `move`, that node slides to `to` (anchored position) over
  // 0.5 s meanwhile.
  void Trigger(engine::Vec2 at, engine::Node* move = nullptr, engine::Vec2 to = {});
  bool triggered() const { return started_; }

  void Deserialize(engine::FieldReader& reader) override;

 private:
  bool started_ = false;
};

}  // namespace pellumo
