// Points of an answer and coins of a result.
//
// A right answer earns (seconds left on the countdown) x (the weight of the question's
// difficulty), twice that from question battle_double_score_min on; a wrong answer or a
// time-out earns nothing. Seconds left are what the countdown shows when the answer arrives:
// battle_answer_second minus the whole seconds since the answers opened, never below 0.
#pragma once

#include "server/battle/BattleSettings.h"

#include <chrono>

namespace pellumo::server {

enum class BattleOutcome { WIN, LOSS, DRAW };

class BattleScoring {
 public:
  BattleScoring(const BattleSettings& battle, const wire::AdBannerConfig& ad) : battle_(battle), ad_(ad) {}

  // Countdown seconds left after `sinceOpen` (negative before the answers open: all of them).
  int SecondsLeft(std::chrono::milliseconds sinceOpen) const;

  // Points of a right answer to question `index` (from 1) of `difficulty` with `secondsLeft`.
  int Points(int index, int difficulty, int secondsLeft) const;

  bool IsDoubleScore(int index) const { return index >= ad_.battle_double_score_min; }

  // Coins paid for `outcome` in a match whose entry fee was `fee` (0 for a free match).
  // `leaver` is the player who abandoned: nothing is paid to them.
  int Coins(bool goldScene, int fee, BattleOutcome outcome, bool leaver) const;

 private:
  const BattleSettings& battle_;
  const wire::AdBannerConfig& ad_;
};

}  // namespace pellumo::server
