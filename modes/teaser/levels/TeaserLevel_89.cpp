/*
 * Plays a lightning strike when a piece touches the cloud, then ends the level. OnCreate hides the
 * later pictures and subscribes to collisions; OnCollision freezes both pieces, swaps the girl's
 * pictures and places the bolt and the flash. Two timers then blink the flash, and the second one
 * calls ChooseRight.
 */
#include "modes/teaser/levels/TeaserLevel_89.h"

#include "core/bus/EventDispatcher.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_89::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("scareGirl", scareGirl);
  reader.ReadRef("happyGirl", happyGirl);
  reader.ReadRef("lightning", lightning);
  reader.ReadRef("felectRocute", felectRocute);
}

void TeaserLevel_89::OnCreate() {
  for (engine::Node* hidden : {happyGirl, lightning, felectRocute})
    if (hidden) hidden->SetActive(false);
  listeners.Listen(GlobalDispatcher::Instance(), EventType::TEASER_COLLISION_ENTER,
                   EventListener::Of(this, &TeaserLevel_89::OnCollision));
}

void TeaserLevel_89::OnCollision(const BaseEvent& evt) {
  const auto* payload = evt.Get<TeaserDragUI*>();
  if (!payload || !*payload || struck_ || status != TeaserStatus::READY) return;
  TeaserDragUI* piece = *payload;
  engine::Node* cloud = piece->GetCollision();
  if (!cloud || cloud->name() != kCloud) return;
  struck_ = true;  // the strike happens once, though the pieces may touch again meanwhile
  piece->SetIsEnableDrag(false);
  piece->SetBoxColliderEnabled(false);
  if (auto* cloudPiece = cloud->GetComponent<TeaserDragUI>()) cloudPiece->SetIsEnableDrag(false);
  const engine::Vec2 at = piece->rt()->localPosition();
  const engine::Vec2 sky = cloud->localPosition();
  if (scareGirl) scareGirl->SetActive(false);
  if (happyGirl) happyGirl->SetActive(true);
  if (lightning) {
    // The bolt sits halfway between piece and cloud: with the piece at (100, 0) and the cloud at
    // (0, 200) it goes to (50, 100).
    lightning->SetLocalPosition({(at.x + sky.x) / 2, (at.y + sky.y) / 2});
    lightning->SetActive(true);
  }
  if (felectRocute) {
    felectRocute->SetLocalPosition(at);
    felectRocute->SetActive(true);
  }
  // Both timers count from the strike, not one after the other, so the flash is off from 0.2 s to
  // 0.4 s.
  Delay(0.2f, [this] {
    if (felectRocute) felectRocute->SetActive(false);
  });
  Delay(0.4f, [this] {
    if (!felectRocute) return;
    felectRocute->SetActive(true);
    ChooseRight(felectRocute->localPosition());
  });
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(89)
