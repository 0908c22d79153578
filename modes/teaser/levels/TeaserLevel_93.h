#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// Level 93: the farmer wants a calf. When the cow and the bull meet (a contact from the piece
// "cow" or "bull") a heart grows where they met and 0.8 s later the calf (`littleCow`) appears
// and trots to the farmer (15, -260); tapping the calf gives it to him, which is right.
//
// Template fields: littleCow, heart (paths; both hidden at creation).
class TeaserLevel_93 : public BaseTeaserTopic {
 public:
  engine::Node* littleCow = nullptr;
  engine::Node* heart = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnCollision(const BaseEvent& evt);
  bool met_ = false;
};

}  // namespace pellumo
