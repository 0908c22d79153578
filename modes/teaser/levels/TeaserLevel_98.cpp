/*
 * Drives a car over a bridge that must be held down. A tap starts the tween in Drive, the press
 * listener keeps isPressBridge current, and Update reads the car's x each frame to choose between
 * ChooseRight and Break. Break shows the fall and schedules Reset, which puts the car and the
 * bridge back.
 */
#include "modes/teaser/levels/TeaserLevel_98.h"

#include "core/widgets/UIEventListener.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_98::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("car", car);
  reader.ReadRef("bridgeBroken", bridgeBroken);
  reader.ReadRef("bridgeCracked", bridgeCracked);
  reader.ReadRef("brokenListener", brokenListener);
}

void TeaserLevel_98::OnCreate() {
  // Drive is reached only through the connection below, so it can use car without a check.
  if (!car || !bridgeCracked) return;
  carListener = car->GetOrAddComponent<UIEventListener>();
  listeners.Connect(carListener->OnClick, [this](engine::Node*) { Drive(); });
  if (brokenListener) listeners.Connect(brokenListener->OnPress, [this](engine::Node*, bool held) { isPressBridge = held; });
  if (bridgeBroken) bridgeBroken->SetActive(false);
  carInitPos = car->localPosition();
  rightWrongPos = bridgeCracked->localPosition();
}

// A new tap starts the drive afresh from where the car is. The fallen car waits for the reset:
// driving it on from the bottom of the river would only break the bridge again.
void TeaserLevel_98::Drive() {
  if (isBrokenPos || status != TeaserStatus::READY) return;
  drive_.Kill();
  // The duration is fixed whatever distance is left: from x = -136 the car covers 400 units in 10
  // s, but after a new tap at x = 0 it takes 10 s for the last 264.
  drive_ = engine::tween::LocalMoveX(car, TARGET_X, kDriveSeconds);
}

void TeaserLevel_98::Update() {
  if (!car || status != TeaserStatus::READY) return;
  const float x = car->localPosition().x;
  // While the bridge is held, x from 0 up to 264 has no effect; letting go anywhere in that range
  // breaks the bridge on the next Update.
  if (isPressBridge) {
    if (x >= TARGET_X) ChooseRight(rightWrongPos);
  } else if (!isBrokenPos && x >= 0) {
    Break();
  }
}

void TeaserLevel_98::Break() {
  // The tween is stopped first, or it would go on moving the fallen car. isBrokenPos is needed as
  // well: the fall position has x = 0, which still meets Update's x >= 0 test.
  drive_.Kill();
  isBrokenPos = true;
  if (bridgeBroken) bridgeBroken->SetActive(true);
  bridgeCracked->SetActive(false);
  car->SetLocalRotation(kFallDegrees);
  car->SetLocalPosition(carFallPos);
  ChooseWrong(rightWrongPos);
  Delay(kResetSeconds, [this] { Reset(); });
}

void TeaserLevel_98::Reset() {
  drive_.Kill();
  if (bridgeBroken) bridgeBroken->SetActive(false);
  bridgeCracked->SetActive(true);
  car->SetLocalRotation(0);
  car->SetLocalPosition(carInitPos);
  // Cleared once the car is back at its start, so Update never tests the fall position as a new
  // crossing.
  isBrokenPos = false;
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(98)
