/*
 * Runs the level in two stages: a contact brings out the calf, and a tap on the calf ends the
 * level. OnCreate hides the calf and the heart and connects both handlers. OnCollision starts the
 * heart and the calf's entrance, but only the tap handler calls ChooseRight.
 */
#include "modes/teaser/levels/TeaserLevel_93.h"

#include "core/bus/EventDispatcher.h"
#include "core/widgets/UIEventListener.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_93::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("littleCow", littleCow);
  reader.ReadRef("heart", heart);
}

void TeaserLevel_93::OnCreate() {
  for (engine::Node* hidden : {littleCow, heart})
    if (hidden) hidden->SetActive(false);
  if (littleCow) {
    auto* tap = littleCow->GetOrAddComponent<UIEventListener>();
    // Connected while the calf is still hidden; the calf can be tapped from the moment it shows,
    // even during its walk.
    listeners.Connect(tap->OnClick, [this](engine::Node*) {
      if (status != TeaserStatus::READY) return;
      littleCow->SetActive(false);
      ChooseRight({});
    });
  }
  listeners.Listen(GlobalDispatcher::Instance(), EventType::TEASER_COLLISION_ENTER,
                   EventListener::Of(this, &TeaserLevel_93::OnCollision));
}

void TeaserLevel_93::OnCollision(const BaseEvent& evt) {
  const auto* payload = evt.Get<TeaserDragUI*>();
  if (!payload || !*payload || met_ || status != TeaserStatus::READY) return;
  TeaserDragUI* piece = *payload;
  // This is the reporting piece's own name; what it touched is not checked.
  const std::string& name = piece->rt()->name();
  if (name != "cow" && name != "bull") return;
  met_ = true;  // both pieces report the meeting; one calf
  piece->SetBoxColliderEnabled(false);
  const engine::Vec2 at = piece->rt()->localPosition();
  if (heart) {
    heart->SetLocalPosition(at);
    heart->SetActive(true);
    engine::tween::Scale(heart, 2.0f, 0.5f);
  }
  // The calf is placed at the meeting point while still hidden. It shows at 0.8 s, after the
  // heart's 0.5 s of growth, and arrives at 0.8 + 0.5 = 1.3 s.
  if (littleCow) littleCow->SetLocalPosition(at);
  Delay(0.8f, [this] {
    if (!littleCow) return;
    littleCow->SetActive(true);
    engine::tween::LocalMove(littleCow, {15, -260}, 0.5f);
  });
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(93)
