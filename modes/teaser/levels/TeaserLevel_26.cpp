/*
 * Judges drops by which piece lies in a fixed rectangle, the hand. OnCreate stores the decoys'
 * starting places, and OnChooseAnswer looks for the juice first and then for decoys to send back.
 */
#include "modes/teaser/levels/TeaserLevel_26.h"

#include <cmath>

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/TeaserChooseResultEventData.h"
#include "modes/teaser/blocks/TeaserDelayedRight.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_26::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("juice", juice);
  reader.ReadRefs("decoys", decoys);
}

void TeaserLevel_26::OnCreate() {
  // decoyHomes_ shares its indices with decoys, so neither list may be reordered or changed alone.
  for (engine::Node* decoy : decoys) decoyHomes_.push_back(decoy->anchoredPosition());
}

// Open ranges: x between -225 and -125, y between 80 and 130.
bool TeaserLevel_26::InHand(engine::Vec2 p) { return std::abs(p.x + 175) < 50 && std::abs(p.y - 105) < 25; }

void TeaserLevel_26::OnChooseAnswer(const BaseEvent& e) {
  const auto* data = e.Get<TeaserChooseResultEventData>();
  if (!data || status != TeaserStatus::READY) return;
  // The event's isRight is not consulted. Juice in the hand ends the check, so a decoy there as
  // well is not judged.
  if (juice && InHand(juice->anchoredPosition())) {
    // The blocker, the slide onto the hand and the right half a second later (once).
    if (auto* delayed = node()->GetComponent<TeaserDelayedRight>()) delayed->Trigger(data->vector2, juice, {-175, 100});
    return;
  }
  for (std::size_t i = 0; i < decoys.size(); ++i) {
    engine::Node* decoy = decoys[i];
    if (!InHand(decoy->anchoredPosition())) continue;
    ChooseWrong(decoy->anchoredPosition());
    // Ends a slide still running, so that two do not pull the decoy at once.
    engine::tween::KillAll(decoy);
    engine::tween::Move(decoy, decoyHomes_[i], 0.5f);
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(26)
