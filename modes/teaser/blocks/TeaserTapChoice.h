#pragma once

#include <string>
#include <vector>

#include "modes/teaser/blocks/TeaserBlock.h"

namespace engine {
class Node;
}

namespace pellumo {

// Tap choice: a set of tappable objects with one right target. Tapping the target is right at
// its position; tapping any other object of the set is wrong at that object's position
// (positions in the level's layout units, BaseTeaserTopic::LevelPosition). Each object gets a
// UIEventListener if it has none; it needs a raycast-target graphic.
//
// Template fields: choices (list of paths: every tappable object, the target included),
// target (path of the right one) or targetName (the name of the right one among the choices).
class TeaserTapChoice : public TeaserBlock {
 public:
  std::vector<engine::Node*> choices;
  engine::Node* target = nullptr;
  std::string targetName;

  bool IsTarget(const engine::Node* choice) const;
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;

 private:
  void OnTap(engine::Node* choice);
};

}  // namespace pellumo
