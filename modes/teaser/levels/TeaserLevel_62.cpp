/*
 * Listens on the global dispatcher for collision events and reports the level right when the piece
 * that touched is the one named "red".
 */
#include "modes/teaser/levels/TeaserLevel_62.h"

#include "core/boot/Debug.h"
#include "core/bus/EventDispatcher.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_62::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("red", red);
}

void TeaserLevel_62::OnCreate() {
  listeners.Listen(GlobalDispatcher::Instance(), EventType::TEASER_COLLISION_ENTER,
                   EventListener::Of(this, &TeaserLevel_62::OnCollision));
}

void TeaserLevel_62::OnCollision(const BaseEvent& evt) {
  const auto* payload = evt.Get<TeaserDragUI*>();
  // The payload is a pointer to a piece pointer, so both the payload and the piece it holds are
  // tested.
  if (!payload || !*payload) return;
  TeaserDragUI* piece = *payload;
  const std::string& name = piece->rt()->name();
  Debug::Log("red.name>>>" + name);
  if (name != "red" || status != TeaserStatus::READY) return;
  // Dragging is switched off before the report, so the tile can't be pulled away afterwards.
  piece->SetIsEnableDrag(false);
  // Without the `red` reference, the position of the touching piece is used.
  ChooseRight(red ? LevelPosition(red) : piece->GetPos());
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(62)
