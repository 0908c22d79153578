/*
 * Chases a target by restarting a slide towards it each frame, and reports when it touches the
 * man. The level switches the chase through isStartMove and ends it with Stop.
 */
#include "modes/teaser/levels/Zombie.h"

#include "core/bus/EventDispatcher.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"

namespace pellumo {

void Zombie::Deserialize(engine::FieldReader& reader) { reader.ReadRef("target", target); }

void Zombie::Awake() { initPos = node()->localPosition(); }

void Zombie::Update() {
  if (!isStartMove || !target) return;
  // Without this, a new slide would pile up on the node every frame.
  engine::tween::KillAll(node());
  // Since each slide is replaced after one frame, speed follows the gap: about 500 units/s at 600
  // units away, 100 at 120.
  engine::tween::LocalMove(node(), target->localPosition(), kChaseSeconds).SetEase(engine::Ease::kLinear);
}

void Zombie::Stop(bool passed) {
  isStartMove = false;
  engine::tween::KillAll(node());
  if (!passed) node()->SetLocalPosition(initPos);
}

void Zombie::OnContactBegin(engine::Node& other) {
  if (other.name() != "man") return;
  // Stopping first means the zombie is already home when listeners handle the event.
  Stop(false);
  GlobalDispatcher::Instance().DispatchEvent(EventType::TEASER_COLLISION_ENTER, this);
}

}  // namespace pellumo
