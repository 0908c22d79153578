#pragma once

#include "protocol/wire/Shared.h"

namespace pellumo {

// How the result screen's rank badge shows a battle's rank change from `previous` to `next`.
struct DanChange {
  enum class Animation {
    kNone,        // the new rank at once (no change, more than five stars, the floor kept)
    kStarUp,      // the new star drops into its slot
    kStarDown,    // the lost star fades out of its slot
    kTierChange,  // the badge shrinks away and comes back as the new tier
  };
  Animation animation = Animation::kNone;
  int startTier = 1;   // the badge picture shown first ("dan_" + tier)
  int startStars = 0;  // the full stars shown first (slots 0 to startStars - 1; none before a
                       // tier change, whose stars fade in with the new badge)

  // The plan for a result. A win with stars gains slot next.star - 1; a win with none opens
  // next.dan from next.dan - 1; a loss in the same tier loses slot next.star (nothing moves
  // when five stars remain); a loss into another tier comes down from next.dan + 1. A rank that
  // did not change (a draw, or the floor kept) and ranks of more than five stars show at once.
  static DanChange Plan(const wire::Dan& previous, const wire::Dan& next, bool win);
};

}  // namespace pellumo
