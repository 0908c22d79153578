#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// Level 51, the lamp: only the bulb fits the socket (drop rule 51, then the level's delayed
// right); when it is right the room lights up: `light` shows and the dark `etMask` goes.
class TeaserLevel_51 : public BaseTeaserTopic {
 public:
  engine::Node* light = nullptr;
  engine::Node* etMask = nullptr;
  engine::Node* maskGO = nullptr;

  // The lamp's socket and how near a right report must be to it (drop rule 51's numbers).
  static constexpr engine::Vec2 kSocket{-272, 47};
  static constexpr float kSocketReach = 200;

  void ChooseRight(engine::Vec2 vector2) override;
  void OnChooseAnswer(const BaseEvent& e) override;
  void Deserialize(engine::FieldReader& reader) override;
};

}  // namespace pellumo
