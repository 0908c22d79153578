#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
}

namespace pellumo {

class Parabola;

// Level 80: the small cat cannot jump onto the wall; once it touches the mushroom it grows to its
// full size, and only a full-size cat jumps far enough (its mover's sideways push -110 instead of
// -5). A jump while it is still small is wrong, yet the cat still jumps, falls off the bottom and
// everything comes back. The full-size cat is right where it lands on the wall (x >= 220, y <= 220).
//
// Template fields: jumpBtn (path of a Button), mushroom, cat (the cat carries a Parabola).
class TeaserLevel_80 : public BaseTeaserTopic {
 public:
  static constexpr float kWallX = 220;
  static constexpr float kWallY = 220;
  static constexpr float kFallenY = -700;
  static constexpr float kGoodResistance = -110;

  engine::Button* jumpBtn = nullptr;
  engine::Node* mushroom = nullptr;
  engine::Node* cat = nullptr;
  engine::Vec2 initPos;
  Parabola* parabola = nullptr;
  bool isRight = false;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void FixedUpdate() override;

 private:
  void OnCollision(const BaseEvent& evt);
  void Jump();
};

}  // namespace pellumo
