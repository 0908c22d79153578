/*
 * Two collisions, told apart by node names, must happen in order. The shovel touching the mound
 * reveals the bone and the hole and switches on the dog's collider; the bone touching the dog then
 * shows the pass picture and reports right. OnCreate and OnFirstFrame set up the start by hiding
 * the later pictures and holding the mound and dog still.
 */
#include "modes/teaser/levels/TeaserLevel_86.h"

#include "core/bus/EventDispatcher.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_86::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("pass", pass);
  reader.ReadRef("boneImg", boneImg);
  reader.ReadRef("gardenHoleImg", gardenHoleImg);
  reader.ReadRef("gardenBumpImg", gardenBumpImg);
  reader.ReadRef("boyCryImg", boyCryImg);
  reader.ReadRef("dogAngryImg", dogAngryImg);
  reader.ReadRef("shovelImg", shovelImg);
}

void TeaserLevel_86::OnCreate() {
  for (engine::Node* hidden : {pass, boneImg, gardenHoleImg})
    if (hidden) hidden->SetActive(false);
  listeners.Listen(GlobalDispatcher::Instance(), EventType::TEASER_COLLISION_ENTER,
                   EventListener::Of(this, &TeaserLevel_86::OnCollision));
}

void TeaserLevel_86::OnFirstFrame() {
  if (auto* bump = gardenBumpImg ? gardenBumpImg->GetComponent<TeaserDragUI>() : nullptr) bump->SetIsEnableDrag(false);
  dogAngryDUI = dogAngryImg ? dogAngryImg->GetComponent<TeaserDragUI>() : nullptr;
  if (dogAngryDUI) {
    dogAngryDUI->SetIsEnableDrag(false);
    // The dog's collider stays off until the mound is dug up, and dragging stays off even then.
    dogAngryDUI->SetBoxColliderEnabled(false);
  }
}

void TeaserLevel_86::OnCollision(const BaseEvent& evt) {
  const auto* payload = evt.Get<TeaserDragUI*>();
  if (!payload || !*payload || status != TeaserStatus::READY) return;
  TeaserDragUI* piece = *payload;
  const std::string& name = piece->rt()->name();
  const std::string touched = piece->GetCollisionName();
  // The missing-node tests come first because the names are read through these pointers.
  if (shovelImg && gardenBumpImg && name == shovelImg->name() && touched == gardenBumpImg->name()) {
    // The shovel's work is done, so its collider is switched off to keep it out of later contacts.
    piece->SetBoxColliderEnabled(false);
    if (boneImg) boneImg->SetActive(true);
    gardenBumpImg->SetActive(false);
    if (gardenHoleImg) gardenHoleImg->SetActive(true);
    if (dogAngryDUI) dogAngryDUI->SetBoxColliderEnabled(true);
  } else if (boneImg && dogAngryImg && name == boneImg->name() && touched == dogAngryImg->name()) {
    if (pass) pass->SetActive(true);
    for (engine::Node* gone : {boneImg, dogAngryImg, boyCryImg})
      if (gone) gone->SetActive(false);
    ChooseRight({});
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(86)
