// The slot machine's prizes. Reel symbols: 1 and 2 are the two coin symbols of the box (their
// amounts are slotConfig[box].number[0] and [1]), 3 lanterns, 4 energy, 5 and 6 pay nothing.
// A prize lands as three equal paying symbols; no prize lands as any other combination.
//
// A spin is decided by a FairStream of the player's seed of the day and the spin's message, so
// it can be checked once the seed is revealed (pellumo-verify slot):
//   message = "pellumo-slot-1\n" user_id "\n" day "\n" nonce "\n" box_index "\n" type "\n"
//             then symbol ":" weight "\n" for each weight entry in order, then each of the four
//             prizes followed by "\n" (so the digest covers every input the spin is drawn from)
//   pick    = Below(total weight); the outcome is the first weight entry, in listed order, whose
//             range holds it (symbol 0: no prize)
//   a prize of symbol s lands as s s s; no prize draws each reel as 1 + Below(6), reel 1 to 3,
//   and draws all three again while they are equal.
#pragma once

#include "server/rules/FairStream.h"
#include "server/rules/GameConfig.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pellumo::server {

inline constexpr int kSlotSymbolCount = 6;
inline constexpr const char* kSlotScheme = "pellumo-slot-1";

struct SlotOutcome {
  int reward_type = 0;         // 0 none, 1 coins, 2 lanterns, 3 energy
  int reward = 0;              // amount
  std::vector<int> multiples;  // the three stop symbols
};

// What symbols 1 to 4 pay: the box's two coin amounts, the lanterns, the energy.
using SlotPrizeTable = std::array<int, 4>;
SlotPrizeTable PrizeTable(const GameConfig& config, int box_index);

std::string SlotMessage(int user_id, std::int64_t day, int nonce, int box_index, int type,
                        const std::vector<SlotWeight>& weights, const SlotPrizeTable& prizes);

// Draws the outcome of a spin from `weights` (the free or the ad-paid table).
SlotOutcome SpinSlot(const std::vector<SlotWeight>& weights, const SlotPrizeTable& prizes, FairStream& stream);

// The prize three symbols pay (reward_type 0 when they pay nothing).
SlotOutcome PrizeOfSymbols(const SlotPrizeTable& prizes, const std::vector<int>& multiples);
SlotOutcome PrizeOfSymbols(const GameConfig& config, int box_index, const std::vector<int>& multiples);

}  // namespace pellumo::server
