#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace pellumo {

// The parabolic mover of level 80's cat. Aimed at `angle` degrees up from the forward axis with
// `power`; while `isShot`, each physics step moves the node along the start push plus a
// sideways push growing by -`resistance` a second and gravity growing with the flight time,
// everything `flySpeed` times faster. The mover's distances are in mover units of `unit` layout
// units each, so the arc the numbers describe spans the level rather than a few units of it.
//
// Template fields: isShot (false), angle (60), power (15), flySpeed (2), resistance (-5),
// gravity (-9.81), unit (40).
class Parabola : public engine::Component {
 public:
  bool isShot = false;
  float angle = 60;
  float power = 15;
  float flySpeed = 2;
  float resistance = -5;
  float gravity = -9.81f;
  float unit = 40;

  engine::Vec2 startSpeed;    // the aimed push (its depth part does not move a 2-D node)
  engine::Vec2 gravitySpeed;  // the sideways push and gravity gathered so far
  float flyTimer = 0;

  // Stops the flight and aims again: the start push from `angle` and `power`, timers cleared.
  void Reset();

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Start() override { Reset(); }
  void FixedUpdate() override;
};

}  // namespace pellumo
