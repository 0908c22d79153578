/*
 * Decides the fried-egg level from where four nodes stand whenever a choose-result event arrives.
 * Deserialize fills the node pointers; OnChooseAnswer passes a wrong result straight on, and for a
 * right one measures from the yolk before it hands the win to TeaserDelayedRight, or to
 * ChooseRight if the level has no such block.
 */
#include "modes/teaser/levels/TeaserLevel_15.h"

#include <cmath>

#include "core/bus/BaseEvent.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserChooseResultEventData.h"
#include "modes/teaser/blocks/TeaserDelayedRight.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

namespace {
float Distance(const engine::Node* a, const engine::Node* b) {
  const engine::Vec2 p = a->anchoredPosition(), q = b->anchoredPosition();
  return std::hypot(p.x - q.x, p.y - q.y);
}
}  // namespace

void TeaserLevel_15::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("yolk", yolk);
  reader.ReadRef("protein", protein);
  reader.ReadRef("house", house);
  reader.ReadRef("face", face);
}

void TeaserLevel_15::OnChooseAnswer(const BaseEvent& e) {
  const auto* data = e.Get<TeaserChooseResultEventData>();
  if (!data) return;
  if (!data->isRight) {
    ChooseWrong(data->vector2);
    return;
  }
  // With a node unset there is nothing to measure, so the drop counts as neither right nor wrong.
  if (!yolk || !protein || !house || !face) return;
  // The bounds are strict: a yolk (18, 24) off the white is exactly 30 away and does not pass.
  if (Distance(yolk, protein) < kOnWhite && Distance(yolk, house) > kAwayFrom && Distance(yolk, face) > kAwayFrom) {
    const engine::Vec2 white = protein->anchoredPosition();
    if (auto* delayed = node()->GetComponent<TeaserDelayedRight>()) {
      delayed->Trigger(data->vector2, yolk, {white.x + 10, white.y});
    } else {
      ChooseRight(data->vector2);
    }
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(15)
