/*
 * Turns stored draw rows into the records sent to clients, reading through the caller's
 * transaction and writing nothing. ViewedPeriod yields a period row of the kind TicketItem and
 * PeriodDetail take; PeriodDetail adds the participants and the player's own result, then embeds
 * PeriodProof. Whether a result is shown depends on the stored state 2, not on the clock.
 */
#include "server/api/DrawViews.h"

#include "server/rules/DrawRules.h"
#include "server/rules/FairDraw.h"

#include <algorithm>

namespace pellumo::server {

std::optional<WithdrawalRow> PrizeWithdrawal(StoreTx& tx, int win_id) {
  return tx.FindActiveWithdrawal(static_cast<int>(WithdrawalKind::DRAW_PRIZE), win_id);
}

const DrawTicketSettings* FindTicket(const GameConfig& config, int id) {
  for (const auto& ticket : config.draw.tickets)
    if (ticket.id == id) return &ticket;
  return nullptr;
}

// With a latest stake in period 12 and 11 as the last seen, period 12 is shown if it is drawn. If
// it is still undrawn, or 12 has been seen, the ticket's latest period is returned.
std::optional<DrawPeriodRow> ViewedPeriod(StoreTx& tx, int user_id, int ticket_id) {
  const int staked = tx.LatestStakedPeriod(user_id, ticket_id);
  if (staked > tx.DrawSeenPeriod(user_id, ticket_id)) {
    auto p = tx.LoadDrawPeriod(ticket_id, staked);
    if (p && p->state == 2) return p;
  }
  return tx.LatestDrawPeriod(ticket_id);
}

// The clock can move a period from 0 to 1 before the schedule has stored that change: at now ==
// closes_at the answer is already 1. Status 2 needs the stored draw.
int StatusAt(const DrawPeriodRow& p, std::int64_t now) {
  if (p.state == 2) return 2;
  return p.state == 0 && now < p.closes_at ? 0 : 1;
}

wire::DollarWinItemProved TicketItem(StoreTx& tx, const DrawTicketSettings& ticket,
                                     const DrawPeriodRow& shown, const PlayerRow& player, std::int64_t now) {
  wire::DollarWinItemProved item;
  item.id = ticket.id;
  // Status 0 implies now < closes_at, so its countdown is at least 1. Status 2 leaves cd at its
  // default.
  item.status = StatusAt(shown, now);
  // A draw that is due but not yet run counts as one second away, so the client asks again soon
  // rather than at once.
  if (item.status == 0) item.cd = static_cast<int>(shown.closes_at - now);
  if (item.status == 1) item.cd = static_cast<int>(std::max<std::int64_t>(shown.draws_at - now, 1));
  const DrawParticipantRow own = tx.PlayerDrawStake(player.user_id, ticket.id, shown.period);
  item.use_coins = own.coins;
  // Stake total, house weight and prize come from the period shown, which may be older than the
  // current settings.
  item.probably = ChancePerMille(own.coins, tx.DrawStakeTotal(ticket.id, shown.period), shown.house_weight);
  item.bouns = shown.bouns;
  item.bouns_unit = shown.bouns_unit;
  item.icon_type = ticket.icon_type;
  item.bet_coins = ticket.bet_coins;
  item.period = shown.period;
  item.coin = player.coin;
  // Looked up by ticket, not by period, so the prize may belong to an earlier period than the one
  // shown.
  if (auto win = tx.OldestOpenDrawWin(player.user_id, ticket.id)) item.win_id = win->win_id;
  item.seed_hash = shown.seed_hash;
  return item;
}

wire::DrawProof PeriodProof(StoreTx& tx, const DrawPeriodRow& p) {
  wire::DrawProof proof;
  proof.scheme = kDrawScheme;
  proof.tickets_id = p.ticket_id;
  proof.period = p.period;
  proof.seed_hash = p.seed_hash;
  proof.house_weight = p.house_weight;
  // Numbers the stakes from 1 in the order of DrawStakes, the same query that feeds the draw, so
  // the published order is the one drawn from.
  int seq = 0;
  for (const auto& stake : tx.DrawStakes(p.ticket_id, p.period))
    proof.stakes.push_back({++seq, stake.user_id, stake.coins, stake.created_at});
  proof.opened_at = p.opened_at;
  proof.closes_at = p.closes_at;
  proof.draws_at = p.draws_at;
  // The seed is copied inside this branch alone; moving it out would reveal the outcome of a
  // period still open.
  if (p.state == 2) {
    proof.seed = p.seed;
    proof.drawn = 1;
    proof.total_weight = p.total_weight;
    proof.digest = p.digest;
    proof.roll = p.roll;
    proof.winner_seq = p.winner_seq;
    proof.winner_user_id = p.winner_user_id;
  }
  return proof;
}

wire::DollarWinDetailProved PeriodDetail(StoreTx& tx, const Services& s, const DrawPeriodRow& p, int user_id) {
  const int offset = s.config.day_offset_minutes;
  wire::DollarWinDetailProved detail;
  detail.tickets_id = p.ticket_id;
  detail.period = p.period;
  for (const auto& who : tx.DrawParticipants(p.ticket_id, p.period)) {
    wire::DollarWinnerInfo info{DrawTimeText(who.first_at, offset), who.user_name, who.avatar, who.coins, ""};
    // The copy must be taken before `info` is moved into join_user. The winner's entry then gets
    // the draw time, while the participant entry keeps first_at.
    if (p.state == 2 && who.user_id == p.winner_user_id) {
      detail.win_user = info;
      detail.win_user.time = DrawTimeText(p.draws_at, offset);
    }
    detail.join_user.push_back(std::move(info));
  }
  if (p.state == 2) {
    // Nobody won: the winner stays empty but for the time of the draw.
    if (p.winner_user_id == 0) detail.win_user.time = DrawTimeText(p.draws_at, offset);
    // A period without a winner stores 0, so a caller passing user_id 0 would otherwise count as
    // its winner.
    if (p.winner_user_id == user_id && user_id != 0) {
      detail.is_win = 1;
      if (auto win = tx.DrawWinOfPeriod(p.ticket_id, p.period)) {
        detail.win_id = win->win_id;
        detail.is_withdraw = PrizeWithdrawal(tx, win->win_id) ? 1 : 0;
      }
    }
  }
  detail.fairness = PeriodProof(tx, p);
  return detail;
}

}  // namespace pellumo::server
