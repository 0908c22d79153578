/*
 * Listens for collision events on the global dispatcher and compares the names of the dragged
 * piece and of what it touched with the blue and yellow nodes. A match swaps both for green and
 * reports right at its position.
 */
#include "modes/teaser/levels/TeaserLevel_77.h"

#include "core/bus/EventDispatcher.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_77::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("blue", blue);
  reader.ReadRef("yellow", yellow);
  reader.ReadRef("green", green);
}

void TeaserLevel_77::OnCreate() {
  if (green) green->SetActive(false);
  listeners.Listen(GlobalDispatcher::Instance(), EventType::TEASER_COLLISION_ENTER,
                   EventListener::Of(this, &TeaserLevel_77::OnCollision));
}

void TeaserLevel_77::OnCollision(const BaseEvent& evt) {
  const auto* payload = evt.Get<TeaserDragUI*>();
  // If one of the three nodes is missing, no collision can finish the level.
  if (!payload || !*payload || !blue || !yellow || !green || status != TeaserStatus::READY) return;
  const std::string& piece = (*payload)->rt()->name();
  const std::string touched = (*payload)->GetCollisionName();
  // Pieces are told apart by node name, so blue and yellow need different names. Yellow dragged
  // onto blue matches the second half.
  const bool mixed = (piece == blue->name() && touched == yellow->name()) ||
                     (piece == yellow->name() && touched == blue->name());
  if (!mixed) return;
  green->SetLocalPosition(blue->localPosition());
  green->SetActive(true);
  blue->SetActive(false);
  yellow->SetActive(false);
  ChooseRight(green->anchoredPosition());
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(77)
