// How battle results move a player's rank. A tier holds 0 to 5 stars; a win adds a star, and a
// win with five stars opens the next tier with none; a loss takes a star, and a loss with none
// drops to the tier below with four. The top tier has no ceiling on stars. Tier 1 with 1 star is
// the floor (and where a new account starts). A draw leaves the rank as it is.
#pragma once

#include "protocol/wire/Shared.h"

namespace pellumo::server {

class DanRules {
 public:
  static constexpr int kStarsPerTier = 5;

  explicit DanRules(int topDan) : topDan_(topDan < 1 ? 1 : topDan) {}

  static wire::Dan Start() { return {1, 1}; }

  wire::Dan AfterWin(wire::Dan rank) const;
  wire::Dan AfterLoss(wire::Dan rank) const;

  // Brings a stored rank inside the rules (a lowered top tier, a rank below the floor).
  wire::Dan Normalize(wire::Dan rank) const;

 private:
  int topDan_;
};

}  // namespace pellumo::server
