#include "server/rules/SlotRules.h"

namespace pellumo::server {

SlotOutcome PrizeOfSymbols(const GameConfig& config, int box_index, const std::vector<int>& multiples) {
  SlotOutcome outcome;
  outcome.multiples = multiples;
  if (multiples.size() != 3 || multiples[0] != multiples[1] || multiples[1] != multiples[2]) return outcome;
  const auto& coins = config.ad_config.slotConfig[static_cast<std::size_t>(box_index)].number;
  switch (multiples[0]) {
    case 1: outcome.reward_type = 1; outcome.reward = coins[0]; break;
    case 2: outcome.reward_type = 1; outcome.reward = coins[1]; break;
    case 3: outcome.reward_type = 2; outcome.reward = config.slot.lantern_prize; break;
    case 4: outcome.reward_type = 3; outcome.reward = config.slot.energy_prize; break;
    default: break;
  }
  return outcome;
}

SlotOutcome SpinSlot(const GameConfig& config, int box_index, bool ad_spin, std::mt19937_64& rng) {
  const auto& weights = ad_spin ? config.slot.ad_weights : config.slot.free_weights;
  long total = 0;
  for (const auto& w : weights) total += w.weight;
  long pick = std::uniform_int_distribution<long>(0, total - 1)(rng);
  int symbol = 0;
  for (const auto& w : weights) {
    if (pick < w.weight) {
      symbol = w.symbol;
      break;
    }
    pick -= w.weight;
  }
  std::vector<int> multiples;
  if (symbol != 0) {
    multiples = {symbol, symbol, symbol};
  } else {
    std::uniform_int_distribution<int> any(1, kSlotSymbolCount);
    do {
      multiples = {any(rng), any(rng), any(rng)};
    } while (multiples[0] == multiples[1] && multiples[1] == multiples[2]);
  }
  return PrizeOfSymbols(config, box_index, multiples);
}

}  // namespace pellumo::server
