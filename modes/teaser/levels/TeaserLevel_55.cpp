/*
 * Moves the letter in the drawing order on a right report, then passes every report on to the base
 * class.
 */
#include "modes/teaser/levels/TeaserLevel_55.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserChooseResultEventData.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_55::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("target", target);
}

void TeaserLevel_55::OnChooseAnswer(const BaseEvent& e) {
  const auto* data = e.Get<TeaserChooseResultEventData>();
  // The status is tested before the base call, so a right report in another status leaves the
  // order alone.
  if (data && data->isRight && target && status == TeaserStatus::READY) target->SetSiblingIndex(2);
  BaseTeaserTopic::OnChooseAnswer(e);
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(55)
