/*
 * Checks after a right result whether the roof stands over the walls. A wrong result is passed on
 * at once; a good placement goes to TeaserDelayedRight, or directly to ChooseRight when the level
 * lacks that block.
 */
#include "modes/teaser/levels/TeaserLevel_23.h"

#include <cmath>

#include "core/bus/BaseEvent.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/TeaserChooseResultEventData.h"
#include "modes/teaser/blocks/TeaserDelayedRight.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

void TeaserLevel_23::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("square", square);
  reader.ReadRef("trapezoid", trapezoid);
}

void TeaserLevel_23::OnChooseAnswer(const BaseEvent& e) {
  const auto* data = e.Get<TeaserChooseResultEventData>();
  if (!data) return;
  if (!data->isRight) {
    ChooseWrong(data->vector2);
    return;
  }
  if (!square || !trapezoid) return;
  const engine::Vec2 walls = square->anchoredPosition(), roof = trapezoid->anchoredPosition();
  const float above = roof.y - walls.y;
  // With walls at (0, 0), a roof at (30, 120) passes and is given the target (0, 90). That target
  // is lower than kAboveMin, so a settled roof measured again would not pass.
  if (std::abs(walls.x - roof.x) < kSideways && above > kAboveMin && above < kAboveMax) {
    if (auto* delayed = node()->GetComponent<TeaserDelayedRight>()) {
      delayed->Trigger(data->vector2, trapezoid, {walls.x, walls.y + kRoofRise});
    } else {
      ChooseRight(data->vector2);
    }
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(23)
