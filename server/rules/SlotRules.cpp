/*
 * Decides what a slot spin shows and pays. PrizeTable gathers the amounts for a box, SlotMessage
 * writes the spin's inputs as text, and SpinSlot draws the symbols from a FairStream and has
 * PrizeOfSymbols price them. The order of draws and the message layout must stay fixed, or a past
 * spin can no longer be reproduced.
 */
#include "server/rules/SlotRules.h"

namespace pellumo::server {

SlotPrizeTable PrizeTable(const GameConfig& config, int box_index) {
  // box_index is not checked here, so the caller must pass an existing box.
  const auto& coins = config.ad_config.slotConfig[static_cast<std::size_t>(box_index)].number;
  return {coins[0], coins[1], config.slot.lantern_prize, config.slot.energy_prize};
}

std::string SlotMessage(int user_id, std::int64_t day, int nonce, int box_index, int type,
                        const std::vector<SlotWeight>& weights, const SlotPrizeTable& prizes) {
  // The line breaks keep neighbouring numbers apart: user 1 on day 23 would otherwise read the
  // same as user 12 on day 3.
  std::string message = std::string(kSlotScheme) + "\n" + std::to_string(user_id) + "\n" + std::to_string(day) +
                        "\n" + std::to_string(nonce) + "\n" + std::to_string(box_index) + "\n" +
                        std::to_string(type) + "\n";
  for (const auto& w : weights) message += std::to_string(w.symbol) + ":" + std::to_string(w.weight) + "\n";
  for (const int prize : prizes) message += std::to_string(prize) + "\n";
  return message;
}

SlotOutcome PrizeOfSymbols(const SlotPrizeTable& prizes, const std::vector<int>& multiples) {
  SlotOutcome outcome;
  outcome.multiples = multiples;
  if (multiples.size() != 3 || multiples[0] != multiples[1] || multiples[1] != multiples[2]) return outcome;
  // Indexed by symbol, with entry 0 as filler because symbols start at 1. Three 3s give type 2 and
  // the amount prizes[2].
  static constexpr int kTypeOfSymbol[] = {0, 1, 1, 2, 3};
  if (multiples[0] < 1 || multiples[0] > 4) return outcome;
  outcome.reward_type = kTypeOfSymbol[multiples[0]];
  outcome.reward = prizes[static_cast<std::size_t>(multiples[0] - 1)];
  return outcome;
}

SlotOutcome PrizeOfSymbols(const GameConfig& config, int box_index, const std::vector<int>& multiples) {
  return PrizeOfSymbols(PrizeTable(config, box_index), multiples);
}

SlotOutcome SpinSlot(const std::vector<SlotWeight>& weights, const SlotPrizeTable& prizes, FairStream& stream) {
  std::uint64_t total = 0;
  for (const auto& w : weights) total += static_cast<std::uint64_t>(std::max(w.weight, 0));
  std::uint64_t pick = stream.Below(total);
  int symbol = 0;
  for (const auto& w : weights) {
    const auto weight = static_cast<std::uint64_t>(std::max(w.weight, 0));
    // With weights 70, 20 and 10, a pick of 75 passes the first entry, becomes 5 and falls in the
    // second. Negative weights count as 0 and are never chosen.
    if (pick < weight) {
      symbol = w.symbol;
      break;
    }
    pick -= weight;
  }
  std::vector<int> multiples;
  if (symbol != 0) {
    multiples = {symbol, symbol, symbol};
  } else {
    // Three equal symbols could pay, so a losing spin redraws until they differ.
    do {
      multiples.clear();
      for (int reel = 0; reel < 3; ++reel) multiples.push_back(1 + static_cast<int>(stream.Below(kSlotSymbolCount)));
    } while (multiples[0] == multiples[1] && multiples[1] == multiples[2]);
  }
  return PrizeOfSymbols(prizes, multiples);
}

}  // namespace pellumo::server
