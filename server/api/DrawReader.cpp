/*
 * Turns stored draw periods into reports and shows them to operators. Lookups of a single period
 * and of recent ones build their result through the same function, so both fill the fields alike.
 * Each lookup has a static form that works in the caller's transaction and a member form that
 * opens its own and passes it on. The console tables are registered as callbacks that run later,
 * in a transaction handed to them; the table of periods uses the static form, while the table of
 * prizes reads the wins directly.
 */
#include "server/api/DrawReader.h"

#include "server/api/DrawViews.h"
#include "server/operator/OperatorConsole.h"
#include "server/rules/DrawRules.h"
#include "server/rules/ReviewQueue.h"

#include <algorithm>

namespace pellumo::server {

// Winner, win and withdrawal are filled in step by step, each only if the one it depends on was
// found; otherwise the fields keep their defaults, which the console table reads as "none".
DrawPeriodReport DrawReader::Report(StoreTx& tx, const DrawPeriodRow& row) {
  DrawPeriodReport report;
  report.proof = PeriodProof(tx, row);
  report.state = row.state;
  report.bouns = row.bouns;
  report.bouns_unit = row.bouns_unit;
  report.participants = static_cast<int>(tx.DrawParticipants(row.ticket_id, row.period).size());
  report.staked = tx.DrawStakeTotal(row.ticket_id, row.period);
  // A drawn period may have winner id 0: the roll fell to the house weight, so there is no player
  // or prize to look up.
  if (row.state == 2 && row.winner_user_id != 0) {
    if (const auto winner = tx.LoadPlayer(row.winner_user_id)) report.winner_name = winner->user_name;
    if (const auto win = tx.DrawWinOfPeriod(row.ticket_id, row.period)) {
      report.win_id = win->win_id;
      if (const auto withdrawal = PrizeWithdrawal(tx, win->win_id)) {
        report.withdrawal_record = withdrawal->id;
        report.withdrawal_state = withdrawal->state;
      }
    }
  }
  return report;
}

std::vector<DrawPeriodReport> DrawReader::RecentPeriods(StoreTx& tx, int ticket_id, int limit) {
  std::vector<DrawPeriodReport> reports;
  // The limit is forced into 1 to 500: 0 becomes 1 and 10,000 becomes 500. Each row costs several
  // further queries in Report, so the cap bounds the work as well.
  for (const auto& row : tx.RecentDrawPeriods(ticket_id, std::clamp(limit, 1, 500))) reports.push_back(Report(tx, row));
  return reports;
}

std::optional<DrawPeriodReport> DrawReader::Period(StoreTx& tx, int ticket_id, int period) {
  const auto row = tx.LoadDrawPeriod(ticket_id, period);
  if (!row) return std::nullopt;
  return Report(tx, *row);
}

std::vector<DrawPeriodReport> DrawReader::RecentPeriods(int ticket_id, int limit) const {
  // The transaction stays open until the reports are complete, so all their parts are read through
  // the same one.
  auto tx = s_.store.Begin(false);
  return RecentPeriods(*tx, ticket_id, limit);
}

std::optional<DrawPeriodReport> DrawReader::Period(int ticket_id, int period) const {
  auto tx = s_.store.Begin(false);
  return Period(*tx, ticket_id, period);
}

namespace {

constexpr int kConsoleRows = 60;

// Everything other than 0 and 1 is shown as "drawn", not just state 2.
const char* PeriodState(int state) {
  switch (state) {
    case 0: return "staking";
    case 1: return "waiting";
    default: return "drawn";
  }
}

}  // namespace

void AddDrawConsoleTables(OperatorConsole& console, const Services& services) {
  // Copied out because the callbacks run after this function has returned; they capture the number
  // and keep no reference to `services`.
  const int offset = services.config.day_offset_minutes;
  console.AddDrawTable([offset](StoreTx& tx, std::int64_t) {
    ConsoleTable table;
    table.title = "Draw periods (times in the server day's zone)";
    table.columns = {"Ticket", "Period", "State", "Prize", "Draws at", "Players", "Staked", "House weight",
                     "Seed SHA-256", "Seed", "Roll / weight", "Winner", "Prize withdrawal"};
    for (const auto& r : DrawReader::RecentPeriods(tx, 0, kConsoleRows)) {
      const auto& p = r.proof;
      std::string winner = "-";
      // Before the draw the cell stays "-". Afterwards winner id 0 means that the house weight
      // took the roll; otherwise the cell reads like "#42 Ann".
      if (p.drawn == 1)
        winner = p.winner_user_id == 0 ? "nobody (house weight)"
                                       : "#" + std::to_string(p.winner_user_id) + " " + r.winner_name;
      std::string withdrawal = "-";
      // A win id of 0 means that there is no prize to withdraw, which leaves "-"; a win without a
      // record reads "not withdrawn".
      if (r.win_id != 0)
        withdrawal = r.withdrawal_record == 0
                         ? "not withdrawn"
                         : "#" + std::to_string(r.withdrawal_record) + " " + StateName(r.withdrawal_state);
      // The cells must follow the order of the columns above. The hash is shown at any time, but
      // seed and roll only once drawn is 1: a seed shown earlier would give away the outcome while
      // bets are still open.
      table.rows.push_back({std::to_string(p.tickets_id), std::to_string(p.period), PeriodState(r.state),
                            r.bouns_unit + std::to_string(r.bouns), DrawTimeText(p.draws_at, offset),
                            std::to_string(r.participants), std::to_string(r.staked), std::to_string(p.house_weight),
                            p.seed_hash, p.drawn == 1 ? p.seed : "(secret until the draw)",
                            p.drawn == 1 ? std::to_string(p.roll) + " / " + std::to_string(p.total_weight) : "-",
                            winner, withdrawal});
    }
    return table;
  });
  console.AddDrawTable([offset](StoreTx& tx, std::int64_t) {
    ConsoleTable table;
    table.title = "Draw prizes";
    table.columns = {"Win", "Ticket", "Period", "Winner", "Prize", "Won at", "Withdrawal"};
    // Unlike the players' winner list, a win whose player cannot be loaded still gets its row,
    // with the id and an empty name.
    for (const auto& win : tx.RecentDrawWins(kConsoleRows)) {
      const auto winner = tx.LoadPlayer(win.user_id);
      const auto withdrawal = PrizeWithdrawal(tx, win.win_id);
      table.rows.push_back({std::to_string(win.win_id), std::to_string(win.ticket_id), std::to_string(win.period),
                            "#" + std::to_string(win.user_id) + " " + (winner ? winner->user_name : ""),
                            win.bouns_unit + std::to_string(win.bouns), DrawTimeText(win.won_at, offset),
                            withdrawal ? "#" + std::to_string(withdrawal->id) + " " + StateName(withdrawal->state)
                                       : "not withdrawn"});
    }
    return table;
  });
}

}  // namespace pellumo::server
