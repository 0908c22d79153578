#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// Level 55, shrink and post: the letter (`target`) is pinched small (the level's pinch zoom) and
// dropped into the narrow slot (drop rule 55). A right drop puts the letter behind the postbox in
// the drawing order, so it vanishes into the slot, and the delayed right follows.
class TeaserLevel_55 : public BaseTeaserTopic {
 public:
  engine::Node* target = nullptr;

  void OnChooseAnswer(const BaseEvent& e) override;
  void Deserialize(engine::FieldReader& reader) override;
};

}  // namespace pellumo
