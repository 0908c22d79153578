#pragma once

#include <vector>

#include "engine/base/Math.h"
#include "engine/tween/Tween.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

class TeaserDragUI;
class Zombie;

// Level 99, the zombies: the player drags the man to the car while the zombies chase him, which
// they do only while a piece is being dragged. Reaching the car is right; a zombie catching the
// man is one wrong try, and the man is back at his start a second later.
//
// Template fields: man (the man's TeaserDragUI), zombies (paths of the Zombie pursuers). The
// man's collider touches only the car and the zombies.
class TeaserLevel_99 : public BaseTeaserTopic {
 public:
  static constexpr float kResetSeconds = 1.0f;

  TeaserDragUI* man = nullptr;
  std::vector<Zombie*> zombies;
  engine::Vec2 manInitPos;
  bool isWrong = false;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnDraging(const BaseEvent& evt);
  void OnCollision(const BaseEvent& evt);
  void Reset();

  std::vector<engine::Node*> zombieNodes_;  // the template's `zombies`
};

}  // namespace pellumo
