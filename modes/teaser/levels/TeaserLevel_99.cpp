#include "modes/teaser/levels/TeaserLevel_99.h"

#include "core/bus/EventDispatcher.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"
#include "modes/teaser/levels/Zombie.h"

namespace pellumo {

void TeaserLevel_99::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("man", man);
  reader.ReadRefs("zombies", zombieNodes_);  // filled once the whole template is built
}

void TeaserLevel_99::OnCreate() {
  zombies.clear();
  for (engine::Node* n : zombieNodes_)
    if (auto* zombie = n ? n->GetComponent<Zombie>() : nullptr) zombies.push_back(zombie);
  if (man) manInitPos = man->GetPos();
  listeners.Listen(GlobalDispatcher::Instance(), EventType::TEASER_COLLISION_ENTER,
                   EventListener::Of(this, &TeaserLevel_99::OnCollision));
  listeners.Listen(GlobalDispatcher::Instance(), EventType::DRAGING, EventListener::Of(this, &TeaserLevel_99::OnDraging));
}

// The zombies chase only while a piece is being dragged.
void TeaserLevel_99::OnDraging(const BaseEvent& evt) {
  const auto* dragging = evt.Get<bool>();
  if (!dragging) return;
  for (Zombie* zombie : zombies) zombie->isStartMove = *dragging;
}

void TeaserLevel_99::OnCollision(const BaseEvent& evt) {
  if (!man || status != TeaserStatus::READY) return;
  bool passed = false;
  if (const auto* zombie = evt.Get<Zombie*>()) {
    if (!*zombie || isWrong) return;
    isWrong = true;
    ChooseWrong(man->GetPos());
    Delay(kResetSeconds, [this] { Reset(); });
  } else if (const auto* piece = evt.Get<TeaserDragUI*>()) {
    if (!*piece) return;
    if ((*piece)->GetCollisionName() == "car") {
      passed = true;
      ChooseRight(man->GetPos());
    }
    // Any other contact of a piece (the man meeting a zombie) only freezes the man: the
    // zombie's own report of that contact is the wrong try and brings the reset.
  } else {
    return;
  }
  man->SetIsEnableDrag(false);
  man->SetBoxColliderEnabled(false);
  for (Zombie* zombie : zombies) zombie->Stop(passed);
}

void TeaserLevel_99::Reset() {
  isWrong = false;
  if (!man) return;
  man->SetIsEnableDrag(true);
  man->SetBoxColliderEnabled(true);
  engine::tween::KillAll(man->rt());
  man->rt()->SetLocalPosition(manInitPos);
}

// Level 99 brings its pursuer: both are template components.
void RegisterTeaserLevel_99() {
  engine::ComponentRegistry::Instance().Register<TeaserLevel_99>("TeaserLevel_99");
  engine::ComponentRegistry::Instance().Register<Zombie>("Zombie");
}

}  // namespace pellumo
