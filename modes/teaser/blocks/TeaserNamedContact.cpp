/*
 * Listens for drag collisions and reacts when the names of the two pieces match the configured
 * pair. A match can stop the drag, raises onContact and can solve the level.
 */
#include "modes/teaser/blocks/TeaserNamedContact.h"

#include "core/bus/EventDispatcher.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/BaseTeaserTopic.h"
#include "modes/teaser/TeaserDragUI.h"

namespace pellumo {

void TeaserNamedContact::Deserialize(engine::FieldReader& reader) {
  reader.Read("piece", piece);
  reader.Read("touched", touched);
  reader.Read("either", either);
  reader.Read("freeze", freeze);
  reader.Read("solve", solve);
}

// An empty wanted name matches any name. With piece "key", touched "lock" and either set, dragging
// the lock onto the key fails the first test and passes the swapped one.
bool TeaserNamedContact::Matches(const std::string& pieceName, const std::string& touchedName) const {
  auto is = [](const std::string& wanted, const std::string& name) { return wanted.empty() || wanted == name; };
  if (is(piece, pieceName) && is(touched, touchedName)) return true;
  return either && is(piece, touchedName) && is(touched, pieceName);
}

void TeaserNamedContact::Awake() {
  listeners.Listen(GlobalDispatcher::Instance(), EventType::TEASER_COLLISION_ENTER,
                   EventListener::Of(this, &TeaserNamedContact::OnCollision));
}

void TeaserNamedContact::OnCollision(const BaseEvent& evt) {
  const auto* payload = evt.Get<TeaserDragUI*>();
  if (!payload || !*payload) return;
  TeaserDragUI* touching = *payload;
  BaseTeaserTopic* level = topic();
  // Contacts are ignored once the level is done.
  if (!level || level->status != TeaserStatus::READY) return;
  if (!Matches(touching->rt()->name(), touching->GetCollisionName())) return;
  if (freeze) touching->SetIsEnableDrag(false);
  // Handlers run before the judgement, with the drag already frozen if freeze is set.
  onContact.Invoke(touching);
  if (solve) level->ChooseRight(touching->GetPos());
}

}  // namespace pellumo
