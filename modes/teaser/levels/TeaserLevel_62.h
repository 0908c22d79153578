#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// Level 62, the word RED: of the word tiles only the one named "red" can touch the box; when it
// does it freezes there and the level is right at its position. The other tiles only slide back.
class TeaserLevel_62 : public BaseTeaserTopic {
 public:
  engine::Node* red = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnCollision(const BaseEvent& evt);
};

}  // namespace pellumo
