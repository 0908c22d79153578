#pragma once

#include "engine/base/Math.h"
#include "engine/physics/ContactReceiver.h"
#include "engine/scene/Component.h"

namespace engine {
class Node;
}

namespace pellumo {

// A pursuer of level 99 (the zombies): while `isStartMove`, it heads for its `target` every frame
// by a fresh 1.2 s slide to where the target is now, so it keeps re-aiming as the target moves.
// Touching the object named "man" stops it (home again) and raises TEASER_COLLISION_ENTER with
// itself (payload Zombie*), for the level to judge. Its node needs a BoxCollider2D.
//
// Template fields: target (path of the node it chases, a sibling: both positions are local to
// the same parent).
class Zombie : public engine::Component, public engine::ContactReceiver {
 public:
  static constexpr float kChaseSeconds = 1.2f;

  engine::Node* target = nullptr;
  bool isStartMove = false;
  bool isMoving = false;  // kept for the level's data; the chase does not use it
  engine::Vec2 initPos;   // local position when the zombie was made

  // Stops the chase and its slide; unless `passed` (the man got away) it jumps back home.
  void Stop(bool passed);

  void OnContactBegin(engine::Node& other) override;
  void OnContactEnd(engine::Node*) override {}
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace pellumo
