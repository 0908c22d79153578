#include "modes/teaser/levels/TeaserLevel_100.h"

#include "engine/render/Image.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/blocks/TeaserShake.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_100::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("sodaNormal", sodaNormal);
  reader.ReadRef("soda", soda);
  reader.ReadRef("sodaCap", sodaCap);
}

void TeaserLevel_100::OnCreate() {
  if (soda) soda->SetActive(false);
  if (auto* shake = node()->GetComponent<TeaserShake>()) listeners.Connect(shake->onShake, [this] { OnShake(); });
}

// Runs before the shake's right judgement, so the foam is on screen under the right mark.
void TeaserLevel_100::OnShake() {
  if (sodaNormal) sodaNormal->SetActive(false);
  if (soda) soda->SetActive(true);
  if (!sodaCap) return;
  engine::tween::WorldMoveY(sodaCap, kCapFlightY, kCapFlightSeconds);
  // It spins as it flies and is gone once it has flown.
  engine::tween::Rotate(sodaCap, 540, kCapFlightSeconds);
  if (auto* cap = sodaCap->GetComponent<engine::Image>()) engine::tween::Fade(cap, 0, 0.25f).SetDelay(kCapFlightSeconds);
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(100)
