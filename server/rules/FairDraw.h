// The winner of a draw period: a fixed function of the period's seed and its published inputs
// (ticket, period, the sponsor's weight and the stakes in the order they were taken), so that
// anyone holding the revealed seed can recompute it (pellumo-verify draw).
//
//   message = "pellumo-draw-1\n" ticket "\n" period "\n" house_weight "\n"
//             then for each stake in order: user_id ":" coins "\n"        (decimal numbers)
//   W       = house_weight + the sum of the stakes
//   roll    = Below(W) of FairStream(seed, message)
//   winner  = the house (nobody) when roll < house_weight; otherwise the stake whose range holds
//             roll - house_weight, the stakes laid end to end in order (so each coin staked is
//             one equal chance, and the house's weight counts like that many coins)
// With W = 0 (no stakes and no house weight) nobody wins and roll is 0.
#pragma once

#include "server/rules/FairStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pellumo::server {

inline constexpr const char* kDrawScheme = "pellumo-draw-1";

struct DrawStakeInput {
  int user_id = 0;
  int coins = 0;
};

struct DrawResult {
  std::int64_t total_weight = 0;
  std::int64_t roll = 0;
  int winner_seq = 0;      // 1-based position of the winning stake; 0: the house, nobody won
  int winner_user_id = 0;  // 0: nobody
  std::string digest;      // FairStream::Digest of the draw's message
};

std::string DrawMessage(int ticket_id, int period, int house_weight, const std::vector<DrawStakeInput>& stakes);

DrawResult DrawWinner(const Seed& seed, int ticket_id, int period, int house_weight,
                      const std::vector<DrawStakeInput>& stakes);

}  // namespace pellumo::server
