/*
 * Runs a race that GO starts, a delayed check judges and, after a loss, a second delay resets.
 * `reduceTime` is both the big car's running time and the record of the nitro: it equals BIG_TIME
 * until the nitro touches. The collision handler changes it, and Go and Check read it.
 */
#include "modes/teaser/levels/TeaserLevel_63.h"

#include "core/bus/EventDispatcher.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/TeaserDragUI.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_63::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("smallCar", smallCar);
  reader.ReadRef("middleCar", middleCar);
  reader.ReadRef("bigCar", bigCar);
  reader.ReadRef("nitrobar", nitrobar);
  reader.ReadRef("goBtn", goBtn);
}

void TeaserLevel_63::OnCreate() {
  if (goBtn) listeners.OnClick(goBtn, [this] { Go(); });
  listeners.Listen(GlobalDispatcher::Instance(), EventType::TEASER_COLLISION_ENTER,
                   EventListener::Of(this, &TeaserLevel_63::OnCollision));
}

void TeaserLevel_63::Go() {
  if (status != TeaserStatus::READY) return;
  // The nitro brings the big car from 1.7 to 0.9 seconds, ahead of the small car's 1.3; without it
  // the big car comes last.
  const std::pair<engine::Node*, float> runs[] = {{smallCar, SMALL_TIME}, {middleCar, MIDDLE_TIME}, {bigCar, reduceTime}};
  for (const auto& [car, seconds] : runs) {
    if (!car) continue;
    engine::tween::KillAll(car);
    engine::tween::LocalMoveX(car, TARGET_X, seconds);
  }
  // Both delays of the earlier run are cancelled, or its reset could send the cars back to the
  // start in the middle of this one.
  check_.Kill();
  reset_.Kill();
  check_ = Delay(reduceTime, [this] { Check(); });
}

void TeaserLevel_63::Check() {
  const engine::Vec2 at = bigCar ? LevelPosition(bigCar) : engine::Vec2{};
  // The exact float comparison works because the field holds either BIG_TIME itself or the reduced
  // value.
  if (reduceTime != BIG_TIME) {
    ChooseRight(at);
    return;
  }
  ChooseWrong(at);
  reset_ = Delay(DELAY_RESET_TIME, [this] {
    for (engine::Node* car : {smallCar, middleCar, bigCar}) {
      if (!car) continue;
      engine::tween::KillAll(car);
      // Only x returns to the start; y is kept so that each car stays in its lane.
      engine::Vec2 p = car->localPosition();
      car->SetLocalPosition({INIT_X, p.y});
    }
  });
}

void TeaserLevel_63::OnCollision(const BaseEvent& evt) {
  const auto* payload = evt.Get<TeaserDragUI*>();
  if (!payload || !*payload) return;
  TeaserDragUI* piece = *payload;
  if (piece->rt()->name() != "nitrobar" || status != TeaserStatus::READY) return;
  // Computed from the constant, not from the current value, so a repeated touch would give 0.9
  // again.
  reduceTime = BIG_TIME - REDUCE_TIME;
  piece->rt()->SetActive(false);
  if (bigCar) engine::tween::Scale(bigCar, {0.8f, 0.8f}, 0.2f).SetEase(engine::Ease::kLinear).SetLoops(3);
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(63)
