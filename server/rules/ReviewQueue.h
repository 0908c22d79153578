// The review queue every money path goes through: cash-outs of coins and withdrawals of won draw
// prizes. A withdrawal moves
//
//   submitted -> approved -> paid
//   submitted or approved -> rejected   (a cash-out's reserved coins go back to the player)
//
// and nothing else. Each change is written once (a conditional update and one event row per
// state, so two operators acting at once change it once) and mailed to the player, so a player
// can always see where a withdrawal stands.
//
// Every operation runs inside the caller's write transaction and changes nothing when it fails.
// The payout account is personal data: it is stored here and nowhere else, never logged, and
// shown masked (MaskAccount) everywhere but the operator's review row.
#pragma once

#include "server/api/Result.h"
#include "server/rules/GameConfig.h"
#include "server/store/Store.h"

#include <cstdint>
#include <string>

namespace pellumo::server {

struct WithdrawalRequest {
  WithdrawalKind kind = WithdrawalKind::CASH_OUT;
  std::int64_t ref_id = 0;  // a draw prize: the won ticket; a second open withdrawal of it is refused
  int cash = 0;             // hundredths of the currency, >= 1
  std::string unit = "$";
  int coins = 0;            // a cash-out: coins taken from the player now, given back on rejection
  std::string account;      // the payout e-mail address, already checked (IsEmailAddress)
  std::int64_t social_id = 0;
};

class ReviewQueue {
 public:
  explicit ReviewQueue(const WithdrawSettings& settings) : s_(settings) {}

  // Checks the player's limits (per day, open at once) and the server's cash per day, takes the
  // request's coins from `player` (refusing NOT_ENOUGH_COINS) and saves it, queues the withdrawal
  // as submitted and mails the player. `today` is the server day of `now`.
  // Refusals: NOT_ENOUGH_COINS, LIMIT_REACHED, ALREADY_CLAIMED (a prize with an open or paid
  // withdrawal).
  Result<WithdrawalRow> Submit(StoreTx& tx, PlayerRow& player, const WithdrawalRequest& request, std::int64_t now,
                               std::int64_t today) const;

  // submitted -> approved.
  Result<WithdrawalRow> Approve(StoreTx& tx, std::int64_t id, std::int64_t now) const;
  // approved -> paid.
  Result<WithdrawalRow> MarkPaid(StoreTx& tx, std::int64_t id, std::int64_t now) const;
  // submitted or approved -> rejected, with a reason for the player (1 to 300 bytes); a
  // cash-out's coins go back to the player.
  Result<WithdrawalRow> Reject(StoreTx& tx, std::int64_t id, const std::string& reason, std::int64_t now) const;

  // Refusals of the operator's changes: NOT_AVAILABLE for an unknown id, NOT_READY for a
  // withdrawal that is not in a state the change starts from.

 private:
  Result<WithdrawalRow> Move(StoreTx& tx, std::int64_t id, WithdrawalState to, const std::string& reason,
                             std::int64_t now) const;
  const WithdrawSettings& s_;
};

// "submitted", "approved", "paid", "rejected".
const char* StateName(int state);
// "cash-out", "draw prize".
const char* KindName(int kind);

// "$5" for 500 hundredths, "$1.50" for 150.
std::string AmountText(int cash, const std::string& unit);

// A plain e-mail address: one "@" with a local part and a dotted domain, printable ASCII without
// spaces, quotes or angle brackets, at most 254 bytes.
bool IsEmailAddress(const std::string& text);

// "jo***@ex***.com": enough for an operator to tell two accounts apart, not to use one.
std::string MaskAccount(const std::string& account);

}  // namespace pellumo::server
