#pragma once

#include <vector>

#include "modes/teaser/blocks/TeaserBlock.h"

namespace engine {
class Node;
}

namespace pellumo {

// Wrong taps: things on a level a player may poke at that are never the answer (the blank exam
// paper, the baby itself, a cloud). A tap on one, while the level takes answers, is wrong at that
// object's position. For levels whose puzzle is solved some other way (a drag, a wait, a shake)
// and that otherwise have no wrong try at all. Each object gets a UIEventListener if it has none;
// it needs a raycast-target graphic.
//
// Template fields: objects (list of paths).
class TeaserWrongTaps : public TeaserBlock {
 public:
  std::vector<engine::Node*> objects;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;
};

}  // namespace pellumo
