// A quiz game: questions drawn without repeats, harder as right answers add up; each verdict is
// claimed once, a right one with the ad multiplier if the player watched the ad.
//
// What one player can earn is bounded, since every question reaches the client with its answer:
// a game has at most max_questions_per_game questions, quiz coins stop at daily_coin_limit a day,
// and only daily_ad_claims claims a day are multiplied by the ad.
#pragma once

#include "server/rules/GameConfig.h"
#include "server/rules/QuestionBank.h"
#include "server/store/StoreRows.h"

#include <optional>

namespace pellumo::server {

class QuizRules {
 public:
  QuizRules(const QuizSettings& settings, const QuestionBank& bank) : s_(settings), bank_(bank) {}

  // A new game for the player, its first question sent at `now_ms`: the question, or nullptr when
  // the bank is empty.
  const Question* StartRun(QuizRunRow& run, int user_id, std::int64_t now, std::int64_t now_ms,
                           std::mt19937_64& rng) const;

  // Judges `choice_value` for the run's current question (state 0 -> 1). `coins_today` and
  // `ad_claims_today` are what the player has earned and claimed with the ad today: the
  // question's coins are cut to what the daily limit leaves, and the multiplier offered is 1 once
  // the day's ad claims are used up. Returns the verdict.
  wire::BalanceQuizData Judge(QuizRunRow& run, const Question& question, int choice_value, int coins_today,
                              int ad_claims_today) const;

  // Coins paid by the judged verdict: multiplied when `multiplied` (a right answer claimed after
  // the ad while the day's ad claims last), and never past the daily limit.
  int ClaimCoins(const QuizRunRow& run, bool multiplied, int coins_today) const;

  // Whether a claim with the ad is multiplied: a right verdict offering a multiplier, while the
  // day's ad claims last.
  bool Multiplies(const QuizRunRow& run, bool watched_ad, int ad_claims_today) const;

  // After a right verdict's claim: the next question (state 1 -> 0), sent at `now_ms`; when every
  // question has been asked the game starts over on the whole bank. nullptr for an empty bank or
  // when the game has had its max_questions_per_game.
  const Question* Next(QuizRunRow& run, std::int64_t now_ms, std::mt19937_64& rng) const;

  // Whether a choice for the current question is too soon after it was sent (leaving, -1, never is).
  bool TooSoon(const QuizRunRow& run, int choice_value, std::int64_t now_ms) const;

  // Whether the remove prop may take one more wrong choice of `question` (one must stay).
  static bool CanRemove(const QuizRunRow& run, const Question& question);

  // The difficulty aimed at after `right_count` right answers.
  int TargetDifficulty(int right_count) const;

 private:
  const QuizSettings& s_;
  const QuestionBank& bank_;
};

}  // namespace pellumo::server
