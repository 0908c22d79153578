/*
 * Bursts the balloon on a matching contact and plays the man's waking as a timed chain. OnCreate
 * hides the later pictures and subscribes to collisions; OnCollision swaps the balloon for its
 * burst picture and starts three timers. The last of them calls ChooseRight.
 */
#include "modes/teaser/levels/TeaserLevel_91.h"

#include "core/bus/EventDispatcher.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_91::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("heart", heart);
  reader.ReadRef("manAwake", manAwake);
  reader.ReadRef("manSleeping", manSleeping);
  reader.ReadRef("baloon", baloon);
  reader.ReadRef("baloonBoom", baloonBoom);
}

void TeaserLevel_91::OnCreate() {
  for (engine::Node* hidden : {heart, manAwake, baloonBoom})
    if (hidden) hidden->SetActive(false);
  listeners.Listen(GlobalDispatcher::Instance(), EventType::TEASER_COLLISION_ENTER,
                   EventListener::Of(this, &TeaserLevel_91::OnCollision));
}

void TeaserLevel_91::OnCollision(const BaseEvent& evt) {
  const auto* payload = evt.Get<TeaserDragUI*>();
  if (!payload || !*payload || burst_ || status != TeaserStatus::READY) return;
  TeaserDragUI* piece = *payload;
  const std::string touched = piece->GetCollisionName();
  // The name tested is that of the object touched, not of the dragged piece, so it does not matter
  // which piece reports the contact.
  if (touched != "ring" && touched != "baloon") return;
  burst_ = true;  // one balloon bursts once
  piece->SetBoxColliderEnabled(false);
  // The burst picture goes where the balloon is, not where the piece touched it.
  if (baloonBoom && baloon) baloonBoom->SetLocalPosition(baloon->localPosition());
  if (baloon) baloon->SetActive(false);
  if (baloonBoom) baloonBoom->SetActive(true);
  // The three timers all start at the burst, so their delays are absolute times: 0.5, 1.0 and 1.5
  // s. burst_ keeps a second contact in that time from starting another set.
  Delay(0.5f, [this] {
    if (manSleeping) manSleeping->SetActive(false);
    if (manAwake) manAwake->SetActive(true);
  });
  Delay(1.0f, [this] {
    if (heart) heart->SetActive(true);
  });
  Delay(1.5f, [this] { ChooseRight({}); });
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(91)
