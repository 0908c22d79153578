/*
 * Turns the movement of two fingers into a uniform scale on a node. The template values come
 * first, Awake settles the target and the starting factor, and Update then steps that factor from
 * the two stored touch points.
 */
#include "modes/teaser/blocks/TeaserPinchZoom.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

void TeaserPinchZoom::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("target", target);
  reader.Read("min", min);
  reader.Read("max", max);
  reader.Read("step", step);
  reader.Read("rightAtMax", rightAtMax);
  if (reader.Has("start")) {
    reader.Read("start", start_);
    hasStart_ = true;
  }
  if (min > max) reader.Fail("min", "min must not be above max");
}

void TeaserPinchZoom::Awake() {
  if (!target) target = node();
  // Only the factor is set here, not the scale: with start 0.5 and step 0.02 the target keeps its
  // template scale until the first step makes it 0.52 or 0.48.
  distance = hasStart_ ? start_ : target->localScale().x;
}

void TeaserPinchZoom::Update() {
  const engine::Input& input = engine::Engine::Get().input();
  if (input.touchCount() < 2) return;
  const engine::Touch& a = input.GetTouch(0);
  const engine::Touch& b = input.GetTouch(1);
  if (a.phase == engine::TouchPhase::kBegan || b.phase == engine::TouchPhase::kBegan) {
    oldPosition1 = a.position;
    oldPosition2 = b.position;
    return;
  }
  // Two resting fingers must stop here, because an unchanged distance would count as a shrink
  // below.
  if (a.phase != engine::TouchPhase::kMoved && b.phase != engine::TouchPhase::kMoved) return;
  const float now = (a.position - b.position).Length();
  const float before = (oldPosition1 - oldPosition2).Length();
  // The step is the same however far the fingers moved. At the limit the clamp returns max itself
  // (0.99 + 0.02 gives 1), so the comparison with max below holds exactly.
  distance = now > before ? std::min(distance + step, max) : std::max(distance - step, min);
  oldPosition1 = a.position;
  oldPosition2 = b.position;
  target->SetLocalScale({distance, distance});
  onZoom.Invoke(distance);
  if (rightAtMax && distance >= max) {
    if (BaseTeaserTopic* level = topic()) level->ChooseRight(level->LevelPosition(target));
  }
}

}  // namespace pellumo
