/*
 * Moves battle sessions through their states and changes the player's balance in the same
 * transaction as the move. A session goes from ISSUED to SEATED and then to SETTLED or REFUNDED;
 * Unseat takes it back to ISSUED. Each move names the state it expects, and money or results
 * follow only when the move succeeds, which keeps a session from being paid out twice. Sessions
 * are looked up by the hash of the secret.
 */
#include "server/battle/BattleLedger.h"

#include "server/api/Services.h"
#include "server/battle/DanRules.h"
#include "server/rules/PlayerRules.h"
#include "server/rules/Random.h"

#include <limits>

namespace pellumo::server {

using wire::ErrorCode;

Result<SeatedSession> BattleLedger::Seat(const std::string& secret, std::int64_t now) {
  auto tx = store_.Begin(true);
  const std::string hash = Sha256(secret);
  const auto row = tx->LoadBattleSession(hash);
  if (!row) return Fail(ErrorCode::UNAUTHORIZED, "Unknown battle session.");
  if (row->state != static_cast<int>(BattleSessionState::ISSUED))
    return Fail(ErrorCode::UNAUTHORIZED, "This battle session has been used.");
  // The last second is exclusive: created at 1000 with a lifetime of 600, a session can be seated
  // at 1599 and is expired at 1600.
  if (now >= row->created_at + config_.battle.session_ttl_seconds) {
    Refund(*tx, *row, BattleSessionState::ISSUED, now);
    // The call fails, yet it must commit, or the refund would not be stored.
    tx->Commit();
    return Fail(ErrorCode::UNAUTHORIZED, "This battle session has expired.");
  }
  const auto player = tx->LoadPlayer(row->user_id);
  if (!player) return Fail(ErrorCode::UNAUTHORIZED, "Unknown battle session.");
  // Conditional: a sweep of another process may have refunded the session since it was read.
  if (!tx->SetBattleSessionState(hash, BattleSessionState::ISSUED, BattleSessionState::SEATED, now))
    return Fail(ErrorCode::UNAUTHORIZED, "This battle session has been used.");
  tx->Commit();
  SeatedSession seated;
  seated.user_id = row->user_id;
  seated.scene = row->scene;
  seated.fee = row->fee;
  seated.name = player->user_name;
  seated.avatar = player->avatar;
  // The seat shows the normalized rank; the player's stored rank is not touched here.
  seated.dan = DanRules(config_.battle.top_dan).Normalize({player->dan, player->star});
  return seated;
}

void BattleLedger::Unseat(const std::string& secret, std::int64_t now) {
  auto tx = store_.Begin(true);
  // A session already settled or refunded is not SEATED, so it cannot be reopened. The fee stays
  // paid, since the session can be used again.
  if (tx->SetBattleSessionState(Sha256(secret), BattleSessionState::SEATED, BattleSessionState::ISSUED, now))
    tx->Commit();
}

std::optional<int> BattleLedger::ChargeLanterns(int user_id, int cost) {
  auto tx = store_.Begin(true);
  auto player = tx->LoadPlayer(user_id);
  // The balance is read and lowered in one write transaction; a player with exactly `cost`
  // lanterns is left with 0.
  if (!player || player->prop < cost) return std::nullopt;
  player->prop -= cost;
  tx->SavePlayer(*player);
  tx->Commit();
  return player->prop;
}

// Results keep the index of their seat. An entry stays empty for a seat without a person, a
// session that was not SEATED, or a player that cannot be loaded.
std::array<std::optional<wire::BalanceInfo>, 2> BattleLedger::Settle(
    const std::string& room_id, bool robotOpponent, const std::array<std::optional<SettleSeat>, 2>& seats,
    std::int64_t now) {
  std::array<std::optional<wire::BalanceInfo>, 2> out;
  const DanRules dan(config_.battle.top_dan);
  const BattleScoring scoring(config_.battle, config_.ad_config);
  auto tx = store_.Begin(true);
  for (std::size_t i = 0; i < seats.size(); ++i) {
    if (!seats[i]) continue;
    const SettleSeat& seat = *seats[i];
    // This move is what makes a repeated call harmless: the second time the session is SETTLED,
    // and the seat is skipped before coins, rank or statistics change.
    if (!tx->SetBattleSessionState(Sha256(seat.secret), BattleSessionState::SEATED, BattleSessionState::SETTLED, now))
      continue;
    auto player = tx->LoadPlayer(seat.user_id);
    if (!player) continue;
    const int coins = scoring.Coins(seat.scene != 0, seat.fee, seat.outcome, seat.leaver);
    player->coin = SaturatingAdd(player->coin, coins);
    const wire::Dan before{player->dan, player->star};
    // A draw leaves the rank as it was, apart from normalizing it.
    const wire::Dan after = seat.outcome == BattleOutcome::WIN    ? dan.AfterWin(before)
                            : seat.outcome == BattleOutcome::LOSS ? dan.AfterLoss(before)
                                                                  : dan.Normalize(before);
    player->dan = after.dan;
    player->star = after.star;
    tx->SavePlayer(*player);

    BattleStatsRow stats = tx->LoadBattleStats(seat.user_id);
    switch (seat.outcome) {
      case BattleOutcome::WIN:
        ++stats.win_repeat;
        ++stats.wins;
        break;
      case BattleOutcome::LOSS:
        // A draw ends a winning streak just as a loss does.
        stats.win_repeat = 0;
        ++stats.losses;
        break;
      case BattleOutcome::DRAW:
        stats.win_repeat = 0;
        ++stats.draws;
        break;
    }
    tx->SaveBattleStats(stats);

    BattleResultRow result;
    result.room_id = room_id;
    result.user_id = seat.user_id;
    result.robot_opponent = robotOpponent;
    result.scene = seat.scene;
    result.scores = seat.scores;
    // Stored outcomes are 1 for a win, 2 for a draw and 0 for a loss; the BalanceInfo below has
    // just 1 for a win and 0 for the rest.
    result.outcome = seat.outcome == BattleOutcome::WIN ? 1 : seat.outcome == BattleOutcome::DRAW ? 2 : 0;
    result.abandoned = seat.leaver;
    result.add_coin = coins;
    result.dan = after.dan;
    result.star = after.star;
    result.created_at = now;
    tx->InsertBattleResult(result);

    out[i] = wire::BalanceInfo{seat.secret,  seat.scores,     coins,       seat.outcome == BattleOutcome::WIN ? 1 : 0,
                               after,        stats.win_repeat, player->prop};
  }
  tx->Commit();
  return out;
}

// Works inside the caller's transaction and leaves the commit to it. False means the session had
// already left `from`, and nothing was given back.
bool BattleLedger::Refund(StoreTx& tx, const BattleSessionRow& row, BattleSessionState from, std::int64_t now) {
  if (!tx.SetBattleSessionState(row.id_hash, from, BattleSessionState::REFUNDED, now)) return false;
  if (row.fee > 0) {
    if (auto player = tx.LoadPlayer(row.user_id)) {
      player->coin = SaturatingAdd(player->coin, row.fee);
      tx.SavePlayer(*player);
    }
  }
  if (row.scene == 0) {
    const std::string counter = AdCounterName("ad_free_match");
    // The counter of the day the match was taken is lowered, not today's: a match of day 100
    // refunded on day 101 gives day 100 its free match back.
    const int used = tx.GetCounter(row.user_id, counter, row.day);
    if (used > 0) tx.SetCounter(row.user_id, counter, row.day, used - 1);
  }
  return true;
}

// Works in batches of 100, one transaction each, so a long backlog does not hold a single write
// transaction. Refunded rows leave `state`, so the next query finds the remaining ones; 250 rows
// take batches of 100, 100 and 50, and the short batch ends the loop.
int BattleLedger::RefundAll(BattleSessionState state, std::int64_t createdBefore, std::int64_t now) {
  int refunded = 0;
  for (;;) {
    auto tx = store_.Begin(true);
    const auto rows = tx->BattleSessionsInState(state, createdBefore, 100);
    for (const auto& row : rows)
      if (Refund(*tx, row, state, now)) ++refunded;
    tx->Commit();
    if (rows.size() < 100) return refunded;
  }
}

int BattleLedger::RefundExpired(std::int64_t now) {
  // The +1 matches the expiry test in Seat: at 1600 with a lifetime of 600 the bound is 1001, so
  // "created before" it takes in a session created at 1000.
  return RefundAll(BattleSessionState::ISSUED, now - config_.battle.session_ttl_seconds + 1, now);
}

int BattleLedger::RefundSeated(std::int64_t now) {
  // The largest bound means no age limit, so this must run before new battles are seated: it would
  // refund their sessions too, and Settle would then skip them.
  return RefundAll(BattleSessionState::SEATED, std::numeric_limits<std::int64_t>::max(), now);
}

}  // namespace pellumo::server
