/*
 * Swaps one picture for another when the level's TeaserShake reports a shake; marking the result
 * is not done here.
 */
#include "modes/teaser/levels/TeaserLevel_92.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/blocks/TeaserShake.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_92::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("first", first);
  reader.ReadRef("second", second);
}

void TeaserLevel_92::OnCreate() {
  if (second) second->SetActive(false);
  // The component is looked up on the level's own node; without it nothing is connected and
  // `first` stays in view.
  if (auto* shake = node()->GetComponent<TeaserShake>()) {
    listeners.Connect(shake->onShake, [this] {
      if (first) first->SetActive(false);
      if (second) second->SetActive(true);
    });
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(92)
