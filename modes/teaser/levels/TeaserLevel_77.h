#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// Level 77: blue and yellow paint make green. When the blue blob touches the yellow one (either
// way round) both go, the green blob appears where the blue one was, and the level is right there.
//
// Template fields: blue, yellow, green (paths; green hidden at creation).
class TeaserLevel_77 : public BaseTeaserTopic {
 public:
  engine::Node* blue = nullptr;
  engine::Node* yellow = nullptr;
  engine::Node* green = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnCollision(const BaseEvent& evt);
};

}  // namespace pellumo
