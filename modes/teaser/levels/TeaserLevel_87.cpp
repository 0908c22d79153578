/*
 * Swaps a touched white sheep for the black one and ends the level. OnCreate subscribes to the
 * global collision event, and OnCollision does the swap and calls ChooseRight. The sheep pieces
 * are pinned separately, on the first frame.
 */
#include "modes/teaser/levels/TeaserLevel_87.h"

#include "core/bus/EventDispatcher.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_87::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("blackText", blackText);
  reader.ReadRef("blackSheep", blackSheep);
  reader.ReadRefs("teaserDragUIs", teaserDragUIs);
}

void TeaserLevel_87::OnCreate() {
  if (blackSheep) blackSheep->SetActive(false);
  listeners.Listen(GlobalDispatcher::Instance(), EventType::TEASER_COLLISION_ENTER,
                   EventListener::Of(this, &TeaserLevel_87::OnCollision));
}

void TeaserLevel_87::OnFirstFrame() {
  for (engine::Node* sheep : teaserDragUIs)
    if (auto* piece = sheep ? sheep->GetComponent<TeaserDragUI>() : nullptr) piece->SetIsEnableDrag(false);
}

void TeaserLevel_87::OnCollision(const BaseEvent& evt) {
  const auto* payload = evt.Get<TeaserDragUI*>();
  if (!payload || !*payload || status != TeaserStatus::READY) return;
  // GetCollision gives the node the piece touched; a contact with nothing or with another name is
  // ignored and changes no state, so the player can try again.
  engine::Node* sheep = (*payload)->GetCollision();
  if (!sheep || sheep->name() != kWhiteSheep) return;
  if (blackText) blackText->SetActive(false);
  sheep->SetActive(false);
  // The black sheep takes over this local position, so both nodes need the same parent space to
  // line up.
  const engine::Vec2 at = sheep->localPosition();
  if (blackSheep) {
    blackSheep->SetLocalPosition(at);
    blackSheep->SetActive(true);
  }
  ChooseRight(at);
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(87)
