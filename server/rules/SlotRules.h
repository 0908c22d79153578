// The slot machine's prizes. Reel symbols: 1 and 2 are the two coin symbols of the box (their
// amounts are slotConfig[box].number[0] and [1]), 3 lanterns, 4 energy, 5 and 6 pay nothing.
// A prize lands as three equal paying symbols; no prize lands as any other combination.
#pragma once

#include "server/rules/GameConfig.h"

#include <random>
#include <vector>

namespace pellumo::server {

inline constexpr int kSlotSymbolCount = 6;

struct SlotOutcome {
  int reward_type = 0;         // 0 none, 1 coins, 2 lanterns, 3 energy
  int reward = 0;              // amount
  std::vector<int> multiples;  // the three stop symbols
};

// Draws the outcome of a spin of `box_index` (0..2); `ad_spin` picks the ad-paid weights.
SlotOutcome SpinSlot(const GameConfig& config, int box_index, bool ad_spin, std::mt19937_64& rng);

// The prize three symbols pay (reward_type 0 when they pay nothing).
SlotOutcome PrizeOfSymbols(const GameConfig& config, int box_index, const std::vector<int>& multiples);

}  // namespace pellumo::server
