/*
 * Turning off the stove button reports right, while an endless tween pulses the warning sign
 * independently of the answer.
 */
#include "modes/teaser/levels/TeaserLevel_81.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_81::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("closeKellteBtn", closeKellteBtn);
  reader.ReadRef("dangerImg", dangerImg);
}

void TeaserLevel_81::OnCreate() {
  listeners.OnClick(closeKellteBtn, [this] { ChooseRight({}); });
  if (dangerImg) {
    pulse_ = engine::tween::Scale(dangerImg, 1.0f, kPulseSeconds).SetEase(engine::Ease::kOutBack).SetLoops(-1);
  }
}

void TeaserLevel_81::OnDestroy() {
  // Looping with -1 never finishes by itself, so the pulse is killed before the base teardown.
  pulse_.Kill();
  BaseTeaserTopic::OnDestroy();
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(81)
