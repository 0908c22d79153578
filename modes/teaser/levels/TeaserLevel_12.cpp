/*
 * Filters the pieces' drop reports, so that a wrong one counts only inside the gap.
 */
#include "modes/teaser/levels/TeaserLevel_12.h"

#include <cmath>

#include "core/bus/BaseEvent.h"
#include "modes/teaser/TeaserChooseResultEventData.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

// The comparison is strict: x 249 is in the gap and x 250 is not, and the same holds for y around
// 150.
bool TeaserLevel_12::InGap(engine::Vec2 at) { return std::abs(at.x - 200) < 50 && std::abs(at.y - 150) < 50; }

void TeaserLevel_12::OnChooseAnswer(const BaseEvent& e) {
  const auto* data = e.Get<TeaserChooseResultEventData>();
  if (!data) return;
  if (data->isRight) {
    ChooseRight(data->vector2);
  } else if (InGap(data->vector2)) {
    ChooseWrong(data->vector2);
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(12)
