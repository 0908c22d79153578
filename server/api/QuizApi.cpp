// GAME_START, BALANCE_QUIZ, NEW_RECEIVE_REWARD and USE_LANTERN.
#include "protocol/wire/QuizRecords.h"
#include "server/api/Services.h"
#include "server/rules/QuizRules.h"
#include "server/rules/Random.h"

namespace pellumo::server {

using wire::CmdEnum;
using wire::ErrorCode;
using Auth = CommandTable::Auth;

namespace {

// Daily counters of what the quiz paid: its coins, and the claims multiplied by the ad.
constexpr const char* kCoinsCounter = "quiz_coins";
// Both counters are kept per player and per day. BALANCE_QUIZ reads them for its verdict;
// NEW_RECEIVE_REWARD reads and raises them.
constexpr const char* kAdClaimsCounter = "quiz_ad_claims";

// Sent when the stored run is gone, stands at another question than the client's, or refers to a
// question the bank can't find.
Failure OutOfStep() {
  return Fail(ErrorCode::SESSION_REBUILD, "Your game is out of date. Please start a new game.");
}

}  // namespace

// A run waits in state 0 for an answer and in state 1 for its claim. GAME_START creates it,
// BALANCE_QUIZ judges the answer, and NEW_RECEIVE_REWARD pays and then moves on to the next
// question or deletes the run; USE_LANTERN works in state 0. The handlers keep a reference to `s`,
// so the services must outlive the table.
void RegisterQuizCommands(CommandTable& table, const Services& s) {
  table.Add<wire::SendForm>(CmdEnum::GAME_START, Auth::PLAYER,
                            [&s](RequestContext& ctx, const wire::SendForm&) -> Result<wire::StartGameData> {
    if (s.bank.size() == 0) return Fail(ErrorCode::NOT_AVAILABLE, "No questions are available right now.");
    return InWrite<wire::StartGameData>(s.store, [&](StoreTx& tx) -> Result<wire::StartGameData> {
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      const int cost = s.config.ad_config.play_one_use_energy;
      // Energy equal to the cost is enough: with a cost of 5, a player holding 5 may start and one
      // holding 4 is refused.
      if (p.energy < cost) return Fail(ErrorCode::NOT_ENOUGH_ENERGY, "Not enough energy.");
      s.Energy().Spend(p, cost, ctx.now);
      QuizRunRow run;
      const Question* first =
          QuizRules(s.config.quiz, s.bank).StartRun(run, ctx.user_id, ctx.now, ctx.now_ms, ThreadRng());
      // The energy has been taken from the loaded row only. Returning before SavePlayer means a
      // game that could not start costs nothing.
      if (!first) return Fail(ErrorCode::NOT_AVAILABLE, "No questions are available right now.");
      tx.SaveQuizRun(run);
      tx.SavePlayer(p);
      return wire::StartGameData{s.Energy().View(p, ctx.now), QuestionBank::ToTopic(*first)};
    });
  });

  table.Add<wire::BalanceForm>(CmdEnum::BALANCE_QUIZ, Auth::PLAYER,
                               [&s](RequestContext& ctx, const wire::BalanceForm& form) -> Result<wire::BalanceQuizData> {
    // The value 0 is refused along with everything else outside -1 and 1 to 4, before the store is
    // touched.
    if (form.choice_value != -1 && (form.choice_value < 1 || form.choice_value > 4))
      return Fail(ErrorCode::INVALID_FIELD, "Invalid field: choice_value must be -1 or 1 to 4.");
    return InWrite<wire::BalanceQuizData>(s.store, [&](StoreTx& tx) -> Result<wire::BalanceQuizData> {
      auto run = tx.LoadQuizRun(ctx.user_id);
      // Matching the question id keeps a late answer to an earlier question from being judged
      // against the current one.
      if (!run || run->question_id != form.question_id) return OutOfStep();
      // A resent answer stops here, so success_number and failed_number count each question once.
      if (run->state != 0) return Fail(ErrorCode::ALREADY_CLAIMED, "This question has already been answered.");
      const Question* question = s.bank.Find(run->question_id);
      if (!question) return OutOfStep();
      const QuizRules rules(s.config.quiz, s.bank);
      // Nothing has been saved yet, so the player can still answer the same question after this
      // refusal.
      if (rules.TooSoon(*run, form.choice_value, ctx.now_ms))
        return Fail(ErrorCode::ANSWER_TOO_FAST, "Please read the question before answering.");
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      const std::int64_t today = s.Today(ctx.now);
      // The counters are only read here. Coins are paid, and the counters raised, when the reward
      // is claimed.
      const auto verdict = rules.Judge(*run, *question, form.choice_value, tx.GetCounter(ctx.user_id, kCoinsCounter, today),
                                       tx.GetCounter(ctx.user_id, kAdClaimsCounter, today));
      if (verdict.result_type == 1) {
        ++p.success_number;
        // The record can only rise: a best of 7 stays 7 after a run that has reached 5.
        p.best_record = std::max(p.best_record, run->right_count);
      } else {
        ++p.failed_number;
      }
      // Run and player are saved in the same transaction, so the judged question and the player's
      // totals change together.
      tx.SaveQuizRun(*run);
      tx.SavePlayer(p);
      return verdict;
    });
  });

  table.Add<wire::ReceiveQuizRewardForm>(CmdEnum::NEW_RECEIVE_REWARD, Auth::PLAYER,
                                         [&s](RequestContext& ctx, const wire::ReceiveQuizRewardForm& form) -> Result<wire::NewReceiveQuizReward> {
    if (auto bad = CheckRange(form.is_watch_ad, "is_watch_ad", 0, 1)) return *bad;
    return InWrite<wire::NewReceiveQuizReward>(s.store, [&](StoreTx& tx) -> Result<wire::NewReceiveQuizReward> {
      auto run = tx.LoadQuizRun(ctx.user_id);
      if (!run) return OutOfStep();
      // A run still waiting for its answer gets this refusal too. After a claim that ended the
      // game the run is deleted, so a repeat gets OutOfStep above instead.
      if (run->state != 1) return Fail(ErrorCode::ALREADY_CLAIMED, "This reward has already been claimed.");
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      const QuizRules rules(s.config.quiz, s.bank);
      const std::int64_t today = s.Today(ctx.now);
      // A multiplied claim uses up one of the day's ad claims, like every other ad reward.
      const int adClaims = tx.GetCounter(ctx.user_id, kAdClaimsCounter, today);
      // Multiplies decides from the run, the ad flag and today's claims, so a watched ad may still
      // give a plain claim. Such a claim leaves the counter alone; a multiplied one takes it from,
      // say, 2 to 3.
      const bool multiplied = rules.Multiplies(*run, form.is_watch_ad == 1, adClaims);
      if (multiplied) tx.SetCounter(ctx.user_id, kAdClaimsCounter, today, adClaims + 1);
      const int coinsToday = tx.GetCounter(ctx.user_id, kCoinsCounter, today);
      wire::NewReceiveQuizReward data;
      // Must come before Next, which works on the same run. With 90 coins counted today and 20
      // added, the counter becomes 110.
      data.add_coin = rules.ClaimCoins(*run, multiplied, coinsToday);
      if (data.add_coin > 0) tx.SetCounter(ctx.user_id, kCoinsCounter, today, coinsToday + data.add_coin);
      p.coin = SaturatingAdd(p.coin, data.add_coin);
      data.coin = p.coin;
      // Gift progress grows when a right answer is claimed, not when it is judged.
      if (run->result_type == 1) {
        ++p.gift_progress;
        // No next question once the game has had its maximum: the game ends here.
        const Question* next = rules.Next(*run, ctx.now_ms, ThreadRng());
        // Without a next question the answer's question keeps its default, and with the run
        // deleted the player needs GAME_START to go on.
        if (next) {
          data.question = QuestionBank::ToTopic(*next);
          tx.SaveQuizRun(*run);
        } else {
          tx.DeleteQuizRun(ctx.user_id);
        }
      } else {
        tx.DeleteQuizRun(ctx.user_id);  // a wrong answer ends the game
      }
      tx.SavePlayer(p);
      return data;
    });
  });

  table.Add<wire::UseLanternForm>(CmdEnum::USE_LANTERN, Auth::PLAYER,
                                  [&s](RequestContext& ctx, const wire::UseLanternForm& form) -> Result<wire::UseLantern> {
    if (auto bad = CheckRange(form.use_type, "use_type", 0, 1)) return *bad;
    return InWrite<wire::UseLantern>(s.store, [&](StoreTx& tx) -> Result<wire::UseLantern> {
      auto run = tx.LoadQuizRun(ctx.user_id);
      // A question already answered counts as out of step, so no lantern is spent on it.
      if (!run || run->state != 0 || run->question_id != form.question_id) return OutOfStep();
      const Question* question = s.bank.Find(run->question_id);
      if (!question) return OutOfStep();
      // Type 0 removes a wrong choice and type 1 reveals the answer; each has its own cost.
      const bool remove = form.use_type == 0;
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      const int cost = remove ? s.config.quiz.remove_cost : s.config.quiz.reveal_cost;
      // Both refusals come before the lanterns are deducted, so a refused use costs nothing.
      if (p.prop < cost) return Fail(ErrorCode::NOT_ENOUGH_LANTERNS, "Not enough lanterns.");
      if (remove && !QuizRules::CanRemove(*run, *question))
        return Fail(ErrorCode::LIMIT_REACHED, "No more wrong choices can be removed from this question.");
      p.prop -= cost;
      // Removals are counted in the run because CanRemove must judge the next one by it. A reveal
      // leaves the run unchanged.
      if (remove) {
        ++run->removed;
        tx.SaveQuizRun(*run);
      }
      tx.SavePlayer(p);
      // The stored answer counts from 0 and choice_value from 1, so a stored 2 is sent as 3.
      return wire::UseLantern{question->answer + 1, p.prop, form.use_type};
    });
  });
}

}  // namespace pellumo::server
