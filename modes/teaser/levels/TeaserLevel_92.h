#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// Level 92: a shake level. The first shake swaps the picture `first` for `second` and is right
// (the template's TeaserShake judges it).
//
// Template fields: first, second (paths; second hidden at creation).
class TeaserLevel_92 : public BaseTeaserTopic {
 public:
  engine::Node* first = nullptr;
  engine::Node* second = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
};

}  // namespace pellumo
