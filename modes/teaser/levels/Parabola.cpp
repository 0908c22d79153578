/*
 * Steps a node along an arc in the physics update. Reset prepares the launch speed and leaves the
 * node still until isShot is set.
 */
#include "modes/teaser/levels/Parabola.h"

#include <cmath>

#include "engine/runtime/Engine.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"

namespace pellumo {

void Parabola::Deserialize(engine::FieldReader& reader) {
  reader.Read("isShot", isShot);
  reader.Read("angle", angle);
  reader.Read("power", power);
  reader.Read("flySpeed", flySpeed);
  reader.Read("resistance", resistance);
  reader.Read("gravity", gravity);
  reader.Read("unit", unit);
}

void Parabola::Reset() {
  isShot = false;
  // The forward axis (0, 0, 1) turned by -angle about x: its height is sin(angle).
  const float radians = angle * 3.14159265f / 180.0f;
  // With angle 60 and power 15 the upward push is about 12.99, and x starts at 0.
  startSpeed = {0, std::sin(radians) * power};
  flyTimer = 0;
  gravitySpeed = {};
}

void Parabola::FixedUpdate() {
  if (!isShot) return;
  const float dt = engine::Engine::Get().time().fixedDeltaTime;
  flyTimer += dt * flySpeed;
  gravitySpeed.x -= dt * resistance;
  // Set from the total flight time, not summed. After one second at flySpeed 2 the timer is 2 and
  // gravity gives -19.62, so the node is already falling at about 6.63.
  gravitySpeed.y = gravity * flyTimer;
  const engine::Vec2 step = (startSpeed + gravitySpeed) * (dt * flySpeed * unit);
  node()->SetWorldPosition(node()->worldPosition() + step);
}

}  // namespace pellumo
