#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// The fried egg: a yolk, an egg white, a house and a face, all pieces. A tapped piece is wrong
// at its place. After every drop the level measures: the yolk on the egg white (less than 30
// apart) and away from the house and the face (more than 100 from each) makes a fried egg; the
// yolk settles on the white, the level blocks input and is right half a second later.
//
// Template fields: yolk, protein (the egg white), house, face (paths of the pieces); the
// template's TeaserDelayedRight blocks input meanwhile.
class TeaserLevel_15 : public BaseTeaserTopic {
 public:
  static constexpr float kOnWhite = 30;
  static constexpr float kAwayFrom = 100;

  engine::Node* yolk = nullptr;
  engine::Node* protein = nullptr;
  engine::Node* house = nullptr;
  engine::Node* face = nullptr;

  void OnChooseAnswer(const BaseEvent& e) override;
  void Deserialize(engine::FieldReader& reader) override;
};

}  // namespace pellumo
