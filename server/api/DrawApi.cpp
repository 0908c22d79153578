// The dollar draw: GET_DOLLAR_WIN_LIST, GET_DOLLAR_WINNER_LIST, GET_DOLLAR_WIN_DETAIL,
// BET_DOLLAR_WIN, DOLLAR_WIN_CONTINUE and DOLLAR_WIN_WITH_DRAW. The periods themselves move on
// the server's clock (DrawSchedule); these commands read them, take stakes, and queue a won
// prize's withdrawal for review like a cash-out.
#include "protocol/wire/DrawRecords.h"
#include "protocol/wire/ProofRecords.h"
#include "server/api/DrawReader.h"
#include "server/api/DrawViews.h"
#include "server/api/Services.h"
#include "server/rules/DrawRules.h"

#include <algorithm>
#include <climits>

namespace pellumo::server {

using wire::CmdEnum;
using wire::ErrorCode;
using Auth = CommandTable::Auth;

namespace {

// Looks up the ticket a form names. On success the pointer is never null and refers into s.config,
// so callers may dereference it once they have handled the failure, and may keep it through the
// transaction.
Result<const DrawTicketSettings*> TicketOf(const Services& s, int id) {
  const DrawTicketSettings* ticket = FindTicket(s.config, id);
  if (!ticket) return Fail(ErrorCode::INVALID_FIELD, "Invalid field: tickets_id is no ticket.");
  return ticket;
}

// Looks only at the characters: 1 to 19 digits, where 19 is the length of the largest signed
// 64-bit number. Whether it is the right account is decided by the caller's comparison.
bool IsDecimal(const std::string& text) {
  if (text.empty() || text.size() > 19) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Looks the viewed period up afresh instead of taking it from the caller. DOLLAR_WIN_CONTINUE
// relies on this: it has just moved the player's seen mark, and a period found earlier would still
// be the old one.
Result<wire::DollarWinItemProved> ItemFor(StoreTx& tx, const DrawTicketSettings& ticket, const PlayerRow& player,
                                          std::int64_t now) {
  auto shown = ViewedPeriod(tx, player.user_id, ticket.id);
  if (!shown) return Fail(ErrorCode::NOT_AVAILABLE, "This draw has not started yet. Please try again soon.");
  return TicketItem(tx, ticket, *shown, player, now);
}

}  // namespace

void RegisterDrawCommands(CommandTable& table, const Services& s) {
  // The console is optional; when the pointer is null, only the commands are registered.
  if (s.console) AddDrawConsoleTables(*s.console, s);
  table.Add<wire::SendForm>(CmdEnum::GET_DOLLAR_WIN_LIST, Auth::PLAYER,
                            [&s](RequestContext& ctx, const wire::SendForm&) -> Result<wire::DollarWinProved> {
    return InRead<wire::DollarWinProved>(s.store, [&](StoreTx& tx) -> Result<wire::DollarWinProved> {
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      wire::DollarWinProved data;
      for (const auto& ticket : s.config.draw.tickets) {
        // A ticket whose first period the schedule has not opened yet is left out.
        if (auto shown = ViewedPeriod(tx, ctx.user_id, ticket.id))
          data.list.push_back(TicketItem(tx, ticket, *shown, loaded.value(), ctx.now));
      }
      return data;
    });
  });

  table.Add<wire::SendForm>(CmdEnum::GET_DOLLAR_WINNER_LIST, Auth::PLAYER,
                            [&s](RequestContext&, const wire::SendForm&) -> Result<wire::DollarWinnerList> {
    return InRead<wire::DollarWinnerList>(s.store, [&](StoreTx& tx) -> Result<wire::DollarWinnerList> {
      wire::DollarWinnerList data;
      // winners_listed limits the wins read, not the lines produced: a win whose player cannot be
      // loaded is skipped and not replaced, so the list may be shorter.
      for (const auto& win : tx.RecentDrawWins(s.config.draw.winners_listed)) {
        const auto winner = tx.LoadPlayer(win.user_id);
        if (!winner) continue;
        // Of the draw time, written in the server day's zone, only the first ten characters are
        // kept.
        data.list.push_back(winner->user_name + " won " + win.bouns_unit + std::to_string(win.bouns) + " on " +
                            DrawTimeText(win.won_at, s.config.day_offset_minutes).substr(0, 10));
      }
      return data;
    });
  });

  table.Add<wire::GetDollarWinDetailSendForm>(
      CmdEnum::GET_DOLLAR_WIN_DETAIL, Auth::PLAYER,
      [&s](RequestContext& ctx, const wire::GetDollarWinDetailSendForm& form) -> Result<wire::DollarWinDetailProved> {
        auto ticket = TicketOf(s, form.tickets_id);
        if (!ticket) return ticket.failure();
        if (auto bad = CheckRange(form.period, "period", 1, INT_MAX)) return *bad;
        return InRead<wire::DollarWinDetailProved>(s.store, [&](StoreTx& tx) -> Result<wire::DollarWinDetailProved> {
          // Any existing period can be asked for, whether or not the player staked in it; the
          // player's id is handed on so that the detail can be built for them.
          const auto period = tx.LoadDrawPeriod(form.tickets_id, form.period);
          if (!period) return Fail(ErrorCode::NOT_AVAILABLE, "This draw does not exist.");
          return PeriodDetail(tx, s, *period, ctx.user_id);
        });
      });

  table.Add<wire::BetDollarWinSendForm>(
      CmdEnum::BET_DOLLAR_WIN, Auth::PLAYER,
      [&s](RequestContext& ctx, const wire::BetDollarWinSendForm& form) -> Result<wire::DollarWinItemProved> {
        auto found = TicketOf(s, form.tickets_id);
        if (!found) return found.failure();
        const DrawTicketSettings& ticket = *found.value();
        // The stake must equal one of the ticket's listed amounts: with 100 and 500 configured,
        // 300 is refused. This is also what keeps zero and negative stakes away from the
        // subtraction below, provided the configuration lists only positive ones.
        if (std::find(ticket.bet_coins.begin(), ticket.bet_coins.end(), form.coin) == ticket.bet_coins.end())
          return Fail(ErrorCode::INVALID_FIELD, "Invalid field: coin must be one of the ticket's stakes.");
        return InWrite<wire::DollarWinItemProved>(s.store, [&](StoreTx& tx) -> Result<wire::DollarWinItemProved> {
          auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
          if (!loaded) return loaded.failure();
          PlayerRow& p = loaded.value();
          // The stake goes to the period this player is being shown, which may still be a finished
          // one whose result they have not left.
          const auto shown = ViewedPeriod(tx, p.user_id, ticket.id);
          if (!shown) return Fail(ErrorCode::NOT_AVAILABLE, "This draw has not started yet. Please try again soon.");
          // State 2 is a drawn period. DOLLAR_WIN_CONTINUE marks it as seen, and after that the
          // player can bet on the ticket's current period.
          if (shown->state == 2)
            return Fail(ErrorCode::NOT_READY, "Your last draw is over: see its result first.");
          // The clock is passed along with the row because the stored state moves only when the
          // schedule runs, about once a second, and may lag behind the closing time.
          if (StatusAt(*shown, ctx.now) != 0)
            return Fail(ErrorCode::NOT_READY, "Betting has closed for this draw. Please wait for the result.");
          // The limit counts bets, not coins, for one ticket and one period. With a limit of 3, a
          // player who has placed 2 may place another; one who has placed 3 may not.
          const DrawParticipantRow own = tx.PlayerDrawStake(p.user_id, ticket.id, shown->period);
          if (own.stakes >= s.config.draw.max_stakes_per_player)
            return Fail(ErrorCode::LIMIT_REACHED, "You have placed every bet allowed in this draw.");
          // A balance equal to the stake is enough: 500 coins and a stake of 500 leave 0.
          if (p.coin < form.coin) return Fail(ErrorCode::NOT_ENOUGH_COINS, "Not enough coins.");
          // Deduction and stake belong to the same transaction, so that coins are not taken
          // without a bet being recorded. The answer is built after both, from the row with the
          // reduced balance.
          p.coin -= form.coin;
          tx.SavePlayer(p);
          tx.InsertDrawStake({0, ticket.id, shown->period, p.user_id, form.coin, ctx.now});
          return TicketItem(tx, ticket, *shown, p, ctx.now);
        });
      });

  table.Add<wire::DollarWinContinueSendForm>(
      CmdEnum::DOLLAR_WIN_CONTINUE, Auth::PLAYER,
      [&s](RequestContext& ctx, const wire::DollarWinContinueSendForm& form) -> Result<wire::DollarWinItemProved> {
        auto found = TicketOf(s, form.tickets_id);
        if (!found) return found.failure();
        const DrawTicketSettings& ticket = *found.value();
        // Repeating this command does no harm: if the period shown is not a drawn one, no mark is
        // written and the answer is simply the current item.
        return InWrite<wire::DollarWinItemProved>(s.store, [&](StoreTx& tx) -> Result<wire::DollarWinItemProved> {
          auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
          if (!loaded) return loaded.failure();
          // The result shown is seen: the player moves on to the ticket's current period.
          if (const auto shown = ViewedPeriod(tx, ctx.user_id, ticket.id); shown && shown->state == 2)
            tx.SetDrawSeenPeriod(ctx.user_id, ticket.id, shown->period);
          return ItemFor(tx, ticket, loaded.value(), ctx.now);
        });
      });

  table.Add<wire::DollarWinWithDrawSendForm>(
      CmdEnum::DOLLAR_WIN_WITH_DRAW, Auth::PLAYER,
      [&s](RequestContext& ctx, const wire::DollarWinWithDrawSendForm& form) -> Result<wire::DollarWinWithDraw> {
        // A range from 2 to 2 admits that single value; the same goes for app_id.
        if (auto bad = CheckRange(form.withdraw_type, "withdraw_type", 2, 2)) return *bad;
        if (auto bad = CheckRange(form.app_id, "app_id", 2, 2)) return *bad;
        if (auto bad = CheckLength(form.package_name, "package_name", 0, 128)) return *bad;
        if (auto bad = CheckLength(form.whatapp_account, "whatapp_account", 0, 32)) return *bad;
        if (!IsEmailAddress(form.paypal_account)) return Fail(ErrorCode::INVALID_FIELD, "Please input a valid email!");
        return InWrite<wire::DollarWinWithDraw>(s.store, [&](StoreTx& tx) -> Result<wire::DollarWinWithDraw> {
          auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
          if (!loaded) return loaded.failure();
          PlayerRow& p = loaded.value();
          // Only the winner may withdraw a prize; anyone else's win is as unknown as a made-up one.
          const auto win = tx.LoadDrawWin(form.win_id);
          if (!win || win->user_id != p.user_id) return Fail(ErrorCode::NOT_AVAILABLE, "This prize does not exist.");
          // This looks for a withdrawal that already belongs to the win; ref_id below ties the new
          // one to it. Lookup and Submit share one write transaction, so they should not be
          // separated.
          if (PrizeWithdrawal(tx, win->win_id))
            return Fail(ErrorCode::ALREADY_CLAIMED, "This prize has already been submitted for withdrawal.");
          // The social login the withdrawal names must be the one this account logged in with.
          if (p.facebook_id == 0) return Fail(ErrorCode::NOT_READY, "Please login your Facebook Account!");
          // As in CASH_OUT, the text must be the id exactly as to_string writes it, and the test
          // for id 0 has to stay ahead of this one so that "0" cannot match.
          if (!IsDecimal(form.whatapp_account) || form.whatapp_account != std::to_string(p.facebook_id))
            return Fail(ErrorCode::INVALID_FIELD, "Invalid field: whatapp_account is not your Facebook account.");
          // Everything about the prize comes from the stored win; the form supplies only the
          // payout account.
          WithdrawalRequest request;
          request.kind = WithdrawalKind::DRAW_PRIZE;
          request.ref_id = win->win_id;
          // The prize is in whole units and the request in hundredths: a prize of 50 becomes 5000.
          request.cash = win->bouns * 100;
          request.unit = win->bouns_unit;
          // A prize costs no coins, unlike a cash-out, which puts the price of its tier here.
          request.coins = 0;
          request.account = form.paypal_account;
          request.social_id = p.facebook_id;
          auto queued = s.Queue().Submit(tx, p, request, ctx.now, s.Today(ctx.now));
          if (!queued) return queued.failure();
          return wire::DollarWinWithDraw{static_cast<int>(queued.value().id), win->ticket_id};
        });
      });
}

}  // namespace pellumo::server
