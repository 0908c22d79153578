/*
 * Advance compares the time with a cached due moment and, once that has come, steps each
 * configured ticket in a write transaction of its own. A step loads the ticket's latest period and
 * moves its state from 0 to 1 at closes_at and to 2 at draws_at. The draw, its prize and mail, and
 * the next period are committed together.
 */
#include "server/api/DrawSchedule.h"

#include "server/rules/DrawRules.h"
#include "server/rules/FairDraw.h"
#include "server/rules/Mail.h"

#include <algorithm>

namespace pellumo::server {
namespace {

// The draw time is worked out first because closes_at is derived from it. The prize and house
// weight are copied into the row, so later changes to the settings don't alter a period that is
// already open.
DrawPeriodRow OpenPeriod(StoreTx& tx, const DrawTicketSettings& ticket, int number, std::int64_t at,
                         int day_offset_minutes) {
  const Seed seed = NewSeed();
  DrawPeriodRow p;
  p.ticket_id = ticket.id;
  p.period = number;
  p.seed = SeedToHex(seed);
  p.seed_hash = SeedHash(seed);
  p.opened_at = at;
  p.draws_at = DrawAtFor(ticket, day_offset_minutes, at);
  p.closes_at = ClosesAt(ticket, p.draws_at);
  p.state = 0;
  p.bouns = ticket.bouns;
  p.bouns_unit = ticket.bouns_unit;
  p.house_weight = ticket.house_weight;
  tx.InsertDrawPeriod(p);
  return p;
}

// Updates `p` in place as well as in the store, since AdvanceTicket goes on to read its period and
// draws_at.
void DrawPeriod(StoreTx& tx, DrawPeriodRow& p, std::int64_t now) {
  std::vector<DrawStakeInput> stakes;
  for (const auto& stake : tx.DrawStakes(p.ticket_id, p.period)) stakes.push_back({stake.user_id, stake.coins});
  const auto seed = ParseSeed(p.seed);
  if (!seed) throw StoreError("draw period " + std::to_string(p.ticket_id) + "/" + std::to_string(p.period) +
                              " has an unreadable seed");
  const DrawResult result = DrawWinner(*seed, p.ticket_id, p.period, p.house_weight, stakes);
  p.state = 2;
  p.total_weight = result.total_weight;
  p.roll = result.roll;
  p.winner_seq = result.winner_seq;
  p.winner_user_id = result.winner_user_id;
  p.digest = result.digest;
  p.drawn_at = now;
  tx.SaveDrawPeriod(p);
  // Winner 0 means nobody won: the drawn period is already saved, and no prize row or mail
  // follows.
  if (result.winner_user_id == 0) return;
  DrawWinRow win;
  win.ticket_id = p.ticket_id;
  win.period = p.period;
  win.user_id = result.winner_user_id;
  win.bouns = p.bouns;
  win.bouns_unit = p.bouns_unit;
  win.won_at = now;
  tx.InsertDrawWin(win);
  SendPrizeMail(tx, win.user_id,
                p.bouns_unit + std::to_string(p.bouns) + " in the dollar draw (period " + std::to_string(p.period) +
                    "). Open the draw to withdraw it",
                now);
}

}  // namespace

void DrawSchedule::Advance(std::int64_t now) {
  // Two threads may both get past this check. The later one reloads the latest period inside its
  // own transaction and finds the step already done.
  if (now < nextDue_.load()) return;
  std::int64_t next = std::numeric_limits<std::int64_t>::max();
  for (const auto& ticket : s_.config.draw.tickets) next = std::min(next, AdvanceTicket(ticket, now));
  // Reached when all tickets have succeeded; after an exception the old due time stays, so the
  // next call tries again.
  nextDue_ = next;
}

std::int64_t DrawSchedule::AdvanceTicket(const DrawTicketSettings& ticket, std::int64_t now) {
  auto tx = s_.store.Begin(true);
  auto latest = tx->LatestDrawPeriod(ticket.id);
  DrawPeriodRow p = latest ? *latest : OpenPeriod(*tx, ticket, 1, now, s_.config.day_offset_minutes);
  // Not exclusive with the draw below: after a long stop one call can take a period from 0 through
  // 1 to 2.
  if (p.state == 0 && now >= p.closes_at) {
    p.state = 1;
    tx->SaveDrawPeriod(p);
  }
  if (p.state != 2 && now >= p.draws_at) {
    DrawPeriod(*tx, p, now);
    // On time the next period opens at the draw; after a stop it opens now.
    p = OpenPeriod(*tx, ticket, p.period + 1, std::max(p.draws_at, now), s_.config.day_offset_minutes);
  } else if (p.state == 2) {
    // A period drawn without its successor (the successor is opened in the same transaction as
    // the draw, so only a database edited by hand gets here).
    p = OpenPeriod(*tx, ticket, p.period + 1, now, s_.config.day_offset_minutes);
  }
  tx->Commit();
  // With closes_at 900 and draws_at 960, a staking period returns 900 and a waiting one 960.
  return p.state == 0 ? p.closes_at : p.draws_at;
}

}  // namespace pellumo::server
