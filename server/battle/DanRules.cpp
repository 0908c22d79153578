/*
 * Moves a rank by one battle result. AfterWin and AfterLoss pass it through Normalize first, so
 * their tests can assume a valid tier and star count.
 */
#include "server/battle/DanRules.h"

#include <algorithm>

namespace pellumo::server {

wire::Dan DanRules::Normalize(wire::Dan rank) const {
  rank.dan = std::clamp(rank.dan, 1, topDan_);
  rank.star = std::max(rank.star, 0);
  // Uses the tier as clamped above: with topDan_ 7, {9, 8} becomes {7, 8}, but {6, 8} becomes {6,
  // 5}.
  if (rank.dan < topDan_) rank.star = std::min(rank.star, kStarsPerTier);
  if (rank.dan == 1) rank.star = std::max(rank.star, 1);
  return rank;
}

wire::Dan DanRules::AfterWin(wire::Dan rank) const {
  rank = Normalize(rank);
  if (rank.dan < topDan_ && rank.star == kStarsPerTier) return {rank.dan + 1, 0};
  return {rank.dan, rank.star + 1};
}

wire::Dan DanRules::AfterLoss(wire::Dan rank) const {
  rank = Normalize(rank);
  if (rank.dan == 1) return {1, std::max(1, rank.star - 1)};
  if (rank.star == 0) return {rank.dan - 1, kStarsPerTier - 1};
  return {rank.dan, rank.star - 1};
}

}  // namespace pellumo::server
