/*
 * Filters right reports by their distance from the socket before the base class hears them, and
 * lights the room when the level is chosen right.
 */
#include "modes/teaser/levels/TeaserLevel_51.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserChooseResultEventData.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_51::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("light", light);
  reader.ReadRef("etMask", etMask);
  reader.ReadRef("maskGO", maskGO);
}

void TeaserLevel_51::OnChooseAnswer(const BaseEvent& e) {
  const auto* data = e.Get<TeaserChooseResultEventData>();
  if (data && data->isRight) {
    const engine::Vec2 d{data->vector2.x - kSocket.x, data->vector2.y - kSocket.y};
    // Compares squares, so no root is needed. A report at (-72, 47) is exactly 200 away and is
    // dropped; at (-73, 47), 199 away, it passes.
    if (d.x * d.x + d.y * d.y >= kSocketReach * kSocketReach) return;
  }
  BaseTeaserTopic::OnChooseAnswer(e);
}

void TeaserLevel_51::ChooseRight(engine::Vec2 vector2) {
  // In another status the room stays as it is, but the call still reaches the base class.
  if (status == TeaserStatus::READY) {
    if (light) light->SetActive(true);
    if (etMask) etMask->SetActive(false);
  }
  BaseTeaserTopic::ChooseRight(vector2);
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(51)
