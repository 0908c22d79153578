#pragma once

#include <vector>

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Node;
}

namespace pellumo {

// Higher than everything: the butterfly (the first of `listeners`, a piece that can be dragged)
// must be at or above the title itself when it is tapped; then the level blocks input and is
// right at the butterfly. Any other tap, the butterfly's below the title included, is wrong at
// the tapped object. The pieces' own tap reports are not heard (the template's answers: none).
//
// Template fields: listeners (paths: the butterfly first, then the other tappable things),
// titleRT (path of the title's node), maskGO (path of the hidden input blocker).
class TeaserLevel_20 : public BaseTeaserTopic {
 public:
  std::vector<engine::Node*> listenerNodes;
  engine::Node* titleRT = nullptr;
  engine::Node* maskGO = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnTap(engine::Node* tapped);
};

}  // namespace pellumo
