// A read-only view of the dollar draws for operators (the console) and tools: every period with
// its commitment, its stakes, and once drawn its seed, roll and winner, and what became of the
// prize. Nothing here changes the draws; the seed of a period not drawn yet is never given out.
//
//   DrawReader reader(services);
//   for (const auto& period : reader.RecentPeriods(0, 50)) ...   // every ticket, newest first
//   auto one = reader.Period(3, 12);                              // ticket 3, period 12
#pragma once

#include "protocol/wire/ProofRecords.h"
#include "server/api/Services.h"

#include <optional>
#include <string>
#include <vector>

namespace pellumo::server {

struct DrawPeriodReport {
  wire::DrawProof proof;       // the period's published inputs and result (as the detail shows them)
  int state = 0;               // 0 staking, 1 waiting, 2 drawn
  int bouns = 0;
  std::string bouns_unit;
  int participants = 0;
  std::int64_t staked = 0;     // coins staked in all
  std::string winner_name;     // "" while not drawn or when nobody won
  int win_id = 0;              // the prize of the period's winner; 0 none
  // The prize's withdrawal in the review queue that is not rejected (0: none, the prize can be
  // withdrawn), and its WithdrawalState.
  std::int64_t withdrawal_record = 0;
  int withdrawal_state = 0;
};

class DrawReader {
 public:
  explicit DrawReader(const Services& services) : s_(services) {}

  // Newest first; `ticket_id` 0 gives every ticket's. `limit` is cut to 1 to 500.
  std::vector<DrawPeriodReport> RecentPeriods(int ticket_id, int limit) const;
  std::optional<DrawPeriodReport> Period(int ticket_id, int period) const;

  // The same inside a transaction of the caller's.
  static std::vector<DrawPeriodReport> RecentPeriods(StoreTx& tx, int ticket_id, int limit);
  static std::optional<DrawPeriodReport> Period(StoreTx& tx, int ticket_id, int period);

 private:
  static DrawPeriodReport Report(StoreTx& tx, const DrawPeriodRow& row);
  const Services& s_;
};

// The operator console's draw tables: the recent periods (commitment, stakes, seed once drawn,
// roll and winner) and the recent prizes with their withdrawals.
void AddDrawConsoleTables(OperatorConsole& console, const Services& services);

}  // namespace pellumo::server
