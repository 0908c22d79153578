/*
 * Runs a quiz game as a series of changes to a QuizRunRow passed in by the caller, so the class
 * holds no game state of its own. StartRun opens the row with a first question, Judge stores the
 * verdict in it, Multiplies and ClaimCoins read that verdict, and Next replaces it with a fresh
 * question. A claim must be worked out before Next, which zeroes the coins and the multiplier. The
 * row's comma-separated list of asked ids keeps questions from repeating.
 */
#include "server/rules/QuizRules.h"

#include <algorithm>
#include <sstream>

namespace pellumo::server {
namespace {

std::unordered_set<int> ParseAsked(const std::string& asked) {
  std::unordered_set<int> ids;
  std::stringstream in(asked);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) ids.insert(std::atoi(item.c_str()));
  return ids;
}

void AddAsked(QuizRunRow& run, int id) {
  if (!run.asked.empty()) run.asked += ',';
  run.asked += std::to_string(id);
}

}  // namespace

int QuizRules::TargetDifficulty(int right_count) const {
  // With rights_per_step at 3, seven right answers give 1 + 7 / 3 = 3, and from twelve on the
  // clamp holds the result at 5. rights_per_step must not be zero.
  return std::clamp(1 + right_count / s_.rights_per_step, 1, 5);
}

const Question* QuizRules::StartRun(QuizRunRow& run, int user_id, std::int64_t now, std::int64_t now_ms,
                                    std::mt19937_64& rng) const {
  // The row is wiped before the draw, so the previous game is gone even when nullptr is returned.
  run = QuizRunRow{};
  run.user_id = user_id;
  run.started_at = now;
  run.asked_at_ms = now_ms;
  run.question_count = 1;
  const Question* q = bank_.Draw(TargetDifficulty(0), {}, rng);
  if (!q) return nullptr;
  run.question_id = q->id;
  AddAsked(run, q->id);
  return q;
}

wire::BalanceQuizData QuizRules::Judge(QuizRunRow& run, const Question& question, int choice_value, int coins_today,
                                       int ad_claims_today) const {
  const bool right = choice_value == question.answer + 1;
  const auto d = static_cast<std::size_t>(std::clamp(question.difficulty, 1, 5) - 1);
  run.state = 1;
  run.result_type = right ? 1 : 2;
  // With a limit of 100 and 95 earned today, a 20-coin answer is stored as 5.
  run.question_coin = std::min(right ? s_.right_coins[d] : s_.wrong_coins[d], std::max(0, s_.daily_coin_limit - coins_today));
  run.ad_multiple = right && ad_claims_today < s_.daily_ad_claims ? s_.ad_multiple : 1;
  if (right) ++run.right_count;
  wire::BalanceQuizData verdict;
  verdict.result_type = run.result_type;
  verdict.question_coin = run.question_coin;
  verdict.right_count = run.right_count;
  verdict.ad_multiple = run.ad_multiple;
  return verdict;
}

bool QuizRules::Multiplies(const QuizRunRow& run, bool watched_ad, int ad_claims_today) const {
  return watched_ad && run.result_type == 1 && run.ad_multiple > 1 && ad_claims_today < s_.daily_ad_claims;
}

int QuizRules::ClaimCoins(const QuizRunRow& run, bool multiplied, int coins_today) const {
  // The multiplied amount is cut to the daily limit again: 40 coins times 3 with 100 left pays
  // 100. The product is taken in long long so that it cannot overflow an int.
  const long long coins = static_cast<long long>(run.question_coin) * (multiplied ? run.ad_multiple : 1);
  return static_cast<int>(std::clamp<long long>(coins, 0, std::max(0, s_.daily_coin_limit - coins_today)));
}

bool QuizRules::TooSoon(const QuizRunRow& run, int choice_value, std::int64_t now_ms) const {
  return choice_value != -1 && now_ms - run.asked_at_ms < s_.min_answer_ms;
}

bool QuizRules::CanRemove(const QuizRunRow& run, const Question& question) {
  // Four choices give a bound of 2: removals pass at 0 and 1 and are refused at 2.
  return run.removed < static_cast<int>(question.choices.size()) - 2;
}

const Question* QuizRules::Next(QuizRunRow& run, std::int64_t now_ms, std::mt19937_64& rng) const {
  if (run.question_count >= s_.max_questions_per_game) return nullptr;
  const int target = TargetDifficulty(run.right_count);
  auto asked = ParseAsked(run.asked);
  const Question* q = bank_.Draw(target, asked, rng);
  if (!q) {
    // Every question was asked in this game: start over, avoiding only the last one if possible.
    run.asked.clear();
    // question_count is kept across the restart, so max_questions_per_game still ends the game.
    q = bank_.Draw(target, {run.question_id}, rng);
    if (!q) q = bank_.Draw(target, {}, rng);
    if (!q) return nullptr;
  }
  run.state = 0;
  run.result_type = 0;
  run.question_coin = 0;
  run.ad_multiple = 0;
  run.question_id = q->id;
  run.asked_at_ms = now_ms;
  run.removed = 0;
  ++run.question_count;
  AddAsked(run, q->id);
  return q;
}

}  // namespace pellumo::server
