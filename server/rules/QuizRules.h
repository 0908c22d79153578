// A quiz game: questions drawn without repeats, harder as right answers add up; each verdict is
// claimed once, a right one with the ad multiplier if the player watched the ad.
#pragma once

#include "server/rules/GameConfig.h"
#include "server/rules/QuestionBank.h"
#include "server/store/StoreRows.h"

#include <optional>

namespace pellumo::server {

class QuizRules {
 public:
  QuizRules(const QuizSettings& settings, const QuestionBank& bank) : s_(settings), bank_(bank) {}

  // A new game for the player: the first question, or nullptr when the bank is empty.
  const Question* StartRun(QuizRunRow& run, int user_id, std::int64_t now, std::mt19937_64& rng) const;

  // Judges `choice_value` for the run's current question (state 0 -> 1) and returns the verdict.
  wire::BalanceQuizData Judge(QuizRunRow& run, const Question& question, int choice_value) const;

  // Coins paid by the judged verdict, multiplied after a watched ad for a right answer.
  int ClaimCoins(const QuizRunRow& run, bool watched_ad) const;

  // After a right verdict's claim: the next question (state 1 -> 0); when every question has been
  // asked the game starts over on the whole bank. nullptr only for an empty bank.
  const Question* Next(QuizRunRow& run, std::mt19937_64& rng) const;

  // The difficulty aimed at after `right_count` right answers.
  int TargetDifficulty(int right_count) const;

 private:
  const QuizSettings& s_;
  const QuestionBank& bank_;
};

}  // namespace pellumo::server
