/*
 * Judges taps on a list of nodes by whether the phone has been shaken. The first shake sets
 * `isCarsick` and turns one monkey over, and OnTap reads that flag. The same tap on that monkey is
 * thus wrong before the shake and right after it.
 */
#include "modes/teaser/levels/TeaserLevel_64.h"

#include "core/widgets/UIEventListener.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/blocks/TeaserShake.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_64::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("carsickMonkey", carsickMonkey);
  reader.ReadRefs("uIEventListeners", uIEventListeners);
}

void TeaserLevel_64::OnCreate() {
  if (auto* shake = node()->GetComponent<TeaserShake>()) {
    listeners.Connect(shake->onShake, [this] {
      // Later shakes are ignored, so the turn is started once.
      if (isCarsick) return;
      isCarsick = true;
      if (carsickMonkey) engine::tween::Rotate(carsickMonkey, kKeelOver, kKeelSeconds);
    });
  }
  // Only nodes in this list hear taps, so the carsick monkey must be among them for the level to
  // be solved.
  for (engine::Node* object : uIEventListeners) {
    auto* listener = object->GetOrAddComponent<UIEventListener>();
    listeners.Connect(listener->OnClick, [this](engine::Node* tapped) { OnTap(tapped); });
  }
}

void TeaserLevel_64::OnTap(engine::Node* tapped) {
  // The flag is set as the turn starts, so a tap during its half second already counts as right.
  if (tapped == carsickMonkey && isCarsick) {
    ChooseRight(LevelPosition(tapped));
  } else {
    ChooseWrong(LevelPosition(tapped));
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(64)
