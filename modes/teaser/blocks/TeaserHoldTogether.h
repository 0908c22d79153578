#pragma once

#include <vector>

#include "modes/teaser/blocks/TeaserBlock.h"

namespace engine {
class Node;
}

namespace pellumo {

// Hold together: a press that leaves every one of `pieces` held at once (one finger on each) is
// right at (0, 0). Pressing a piece marks it held and releasing it clears it. A piece let go
// before all were held together is a wrong try at (0, 0), so a lone tap says "not like that".
// Each piece gets a UIEventListener if it has none; it needs a raycast-target graphic.
//
// Template fields: pieces (paths of the objects to hold), wrongOnLetGo (bool, true).
class TeaserHoldTogether : public TeaserBlock {
 public:
  std::vector<engine::Node*> pieces;
  std::vector<bool> held;  // per piece: pressed and not released since
  bool wrongOnLetGo = true;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;

 private:
  void OnDown(std::size_t i);
  void OnUp(std::size_t i);
};

}  // namespace pellumo
