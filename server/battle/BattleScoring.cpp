/*
 * Turns the time, difficulty and outcome of a battle into points and coins with integer
 * arithmetic. It holds nothing but references to the settings, which must outlive it.
 */
#include "server/battle/BattleScoring.h"

#include <algorithm>

namespace pellumo::server {

int BattleScoring::SecondsLeft(std::chrono::milliseconds sinceOpen) const {
  const int total = ad_.battle_answer_second;
  if (sinceOpen.count() < 0) return total;
  // Part seconds are dropped: with second_ms 1000 and a total of 10, 1999 ms still leaves 9.
  const auto whole = sinceOpen.count() / battle_.second_ms;
  return static_cast<int>(std::clamp<long long>(total - whole, 0, total));
}

int BattleScoring::Points(int index, int difficulty, int secondsLeft) const {
  // A difficulty outside the table takes its nearest end, so 0 uses the first weight.
  const int d = std::clamp(difficulty, 1, static_cast<int>(battle_.difficulty_weight.size()));
  const int points = std::max(secondsLeft, 0) * battle_.difficulty_weight[static_cast<std::size_t>(d - 1)];
  return IsDoubleScore(index) ? points * 2 : points;
}

int BattleScoring::Coins(bool goldScene, int fee, BattleOutcome outcome, bool leaver) const {
  if (leaver) return 0;
  if (!goldScene) {
    switch (outcome) {
      case BattleOutcome::WIN: return battle_.free_win_coin;
      case BattleOutcome::DRAW: return battle_.free_draw_coin;
      case BattleOutcome::LOSS: return battle_.free_lose_coin;
    }
    return 0;
  }
  const long long percent = outcome == BattleOutcome::WIN    ? battle_.gold_win_percent
                            : outcome == BattleOutcome::DRAW ? battle_.gold_draw_percent
                                                             : battle_.gold_lose_percent;
  // The product is widened before the division, which drops fractions: a fee of 25 at 150 percent
  // pays 37.
  return static_cast<int>(std::min<long long>(static_cast<long long>(fee) * percent / 100, 1'000'000'000));
}

}  // namespace pellumo::server
