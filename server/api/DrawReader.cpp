#include "server/api/DrawReader.h"

#include "server/api/DrawViews.h"

#include <algorithm>

namespace pellumo::server {

DrawPeriodReport DrawReader::Report(StoreTx& tx, const DrawPeriodRow& row) const {
  DrawPeriodReport report;
  report.proof = PeriodProof(tx, row);
  report.state = row.state;
  report.bouns = row.bouns;
  report.bouns_unit = row.bouns_unit;
  report.participants = static_cast<int>(tx.DrawParticipants(row.ticket_id, row.period).size());
  report.staked = tx.DrawStakeTotal(row.ticket_id, row.period);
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

std::vector<DrawPeriodReport> DrawReader::RecentPeriods(int ticket_id, int limit) const {
  auto tx = s_.store.Begin(false);
  std::vector<DrawPeriodReport> reports;
  for (const auto& row : tx->RecentDrawPeriods(ticket_id, std::clamp(limit, 1, 500))) reports.push_back(Report(*tx, row));
  return reports;
}

std::optional<DrawPeriodReport> DrawReader::Period(int ticket_id, int period) const {
  auto tx = s_.store.Begin(false);
  const auto row = tx->LoadDrawPeriod(ticket_id, period);
  if (!row) return std::nullopt;
  return Report(*tx, *row);
}

}  // namespace pellumo::server
