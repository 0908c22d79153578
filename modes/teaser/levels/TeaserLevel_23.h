#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// The roof: the walls (`square`) and the roof (`trapezoid`) are pieces. A tapped piece is wrong
// at its place. After every drop the level measures: the roof over the walls (less than 50
// apart sideways, 100 to 150 higher) is a house; the roof settles on the walls, the level blocks
// input and is right half a second later.
//
// Template fields: square, trapezoid (paths of the pieces); the template's TeaserDelayedRight
// blocks input meanwhile.
class TeaserLevel_23 : public BaseTeaserTopic {
 public:
  static constexpr float kSideways = 50;
  static constexpr float kAboveMin = 100, kAboveMax = 150;
  static constexpr float kRoofRise = 90;  // where the roof settles above the walls' centre

  engine::Node* square = nullptr;
  engine::Node* trapezoid = nullptr;

  void OnChooseAnswer(const BaseEvent& e) override;
  void Deserialize(engine::FieldReader& reader) override;
};

}  // namespace pellumo
