#include "modes/battle/DanChange.h"

namespace pellumo {

DanChange DanChange::Plan(const wire::Dan& previous, const wire::Dan& next, bool win) {
  DanChange c;
  c.startTier = next.dan;
  c.startStars = next.star;
  // Equal ranks include the floor (tier 1, one star) kept after a loss and a draw's rank.
  if (next.star > 5 || previous == next) return c;
  if (win) {
    if (next.star > 0) {
      c.animation = Animation::kStarUp;
    } else {
      c.startTier = next.dan - 1;
      c.startStars = 0;
      c.animation = Animation::kTierChange;
    }
    return c;
  }
  if (previous.dan == next.dan) {
    c.animation = next.star == 5 ? Animation::kNone : Animation::kStarDown;
    return c;
  }
  c.startTier = next.dan + 1;
  c.startStars = 0;
  c.animation = Animation::kTierChange;
  return c;
}

}  // namespace pellumo
