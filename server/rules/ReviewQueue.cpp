/*
 * Takes withdrawals from request to payout or rejection, working on rows through the caller's
 * StoreTx. Submit checks the limits, inserts the row and then takes the coins, while Approve,
 * MarkPaid and Reject all go through Move, which holds the table of permitted state changes. A
 * successful change writes the row, adds an event and mails the player, in that order. The free
 * functions below supply the wording, the address check and the masking.
 */
#include "server/rules/ReviewQueue.h"

#include "server/rules/Mail.h"
#include "server/rules/PlayerRules.h"

#include <cstdio>

namespace pellumo::server {

using wire::ErrorCode;

namespace {

// What the player reads in the mail of each state.
void MailState(StoreTx& tx, const WithdrawalRow& w, std::int64_t now) {
  const bool prize = w.kind == static_cast<int>(WithdrawalKind::DRAW_PRIZE);
  const std::string what = std::string(prize ? "Your prize withdrawal of " : "Your withdrawal of ") +
                           AmountText(w.cash, w.unit);
  std::string subject;
  std::string content;
  switch (static_cast<WithdrawalState>(w.state)) {
    case WithdrawalState::SUBMITTED:
      subject = "Withdrawal submitted";
      content = what + " has been submitted and is waiting for review.";
      break;
    case WithdrawalState::APPROVED:
      subject = "Withdrawal approved";
      content = what + " is approved and will be paid to your account soon.";
      break;
    case WithdrawalState::PAID:
      subject = "Withdrawal paid";
      content = what + " has been paid to your account. Thank you for playing!";
      break;
    case WithdrawalState::REJECTED:
      subject = "Withdrawal rejected";
      content = what + " was rejected: " + w.reason;
      // The operator's reason gets a full stop only if it lacks an end mark, so "Wrong name" and
      // "Wrong name." both read properly before the next sentence.
      if (!content.empty() && content.back() != '.' && content.back() != '!' && content.back() != '?') content += '.';
      content += prize ? " You can withdraw your prize again."
                       : " The " + std::to_string(w.coins) + " coins are back in your balance.";
      break;
  }
  SendMail(tx, w.user_id, MailScenario::WITHDRAWAL, subject, content, now);
}

// Takes an unsigned char because plain char may be signed. Bytes from 0x7f up fail, so non-ASCII
// letters are refused.
bool Printable(unsigned char c) { return c > 0x20 && c < 0x7f && c != '"' && c != '<' && c != '>' && c != '\\'; }

// A part of one or two characters shows just its first, since showing two would reveal it whole:
// "jo" becomes "j***" and "joe" becomes "jo***".
std::string MaskPart(const std::string& part) { return part.substr(0, part.size() <= 2 ? 1 : 2) + "***"; }

}  // namespace

const char* StateName(int state) {
  switch (static_cast<WithdrawalState>(state)) {
    case WithdrawalState::SUBMITTED: return "submitted";
    case WithdrawalState::APPROVED: return "approved";
    case WithdrawalState::PAID: return "paid";
    case WithdrawalState::REJECTED: return "rejected";
  }
  // Reached for a stored number that matches no state; Move puts this text in its refusal message.
  return "unknown";
}

const char* KindName(int kind) {
  return kind == static_cast<int>(WithdrawalKind::DRAW_PRIZE) ? "draw prize" : "cash-out";
}

std::string AmountText(int cash, const std::string& unit) {
  char text[32];
  // Whole amounts drop the decimals. Otherwise %02d keeps the leading zero, so 105 reads "1.05"
  // and not "1.5".
  if (cash % 100 == 0)
    std::snprintf(text, sizeof text, "%d", cash / 100);
  else
    std::snprintf(text, sizeof text, "%d.%02d", cash / 100, cash % 100);
  return unit + text;
}

bool IsEmailAddress(const std::string& text) {
  if (text.size() < 5 || text.size() > 254) return false;
  const auto at = text.find('@');
  // The index of "@" equals the length of the local part, so this refuses an empty one and one
  // above 64 bytes, as well as a second "@".
  if (at == std::string::npos || at == 0 || at > 64 || text.find('@', at + 1) != std::string::npos) return false;
  for (const char c : text)
    if (!Printable(static_cast<unsigned char>(c))) return false;
  const std::string domain = text.substr(at + 1);
  const auto dot = domain.rfind('.');
  // The last dot needs text on both sides: "a@.com" and "a@site." are refused.
  if (dot == std::string::npos || dot == 0 || dot + 1 >= domain.size()) return false;
  if (domain.find("..") != std::string::npos || domain.front() == '-' || domain.back() == '-') return false;
  return true;
}

std::string MaskAccount(const std::string& account) {
  const auto at = account.find('@');
  if (at == std::string::npos) return MaskPart(account);
  const std::string domain = account.substr(at + 1);
  // Only the part from the last dot on stays readable, so "mail.example.com" becomes "ma***.com".
  const auto dot = domain.rfind('.');
  const std::string host = dot == std::string::npos ? domain : domain.substr(0, dot);
  const std::string tld = dot == std::string::npos ? "" : domain.substr(dot);
  return MaskPart(account.substr(0, at)) + "@" + MaskPart(host) + tld;
}

Result<WithdrawalRow> ReviewQueue::Submit(StoreTx& tx, PlayerRow& player, const WithdrawalRequest& request,
                                          std::int64_t now, std::int64_t today) const {
  // All limits are checked before the first write, so a refusal here leaves the store and `player`
  // as they were.
  if (request.coins < 0 || request.cash < 1) return Fail(ErrorCode::INVALID_FIELD, "Invalid field: amount.");
  if (player.coin < request.coins) return Fail(ErrorCode::NOT_ENOUGH_COINS, "Not enough coins.");
  if (tx.CountWithdrawalsOnDay(player.user_id, today) >= s_.max_per_player_per_day)
    return Fail(ErrorCode::LIMIT_REACHED, "You have made today's withdrawals. Please try again tomorrow.");
  if (tx.CountOpenWithdrawals(player.user_id) >= s_.max_open_per_player)
    return Fail(ErrorCode::LIMIT_REACHED, "Please wait until your withdrawals under review are done.");
  // Reaching the day's cash limit exactly is still accepted; only going past it is refused.
  if (tx.CashWithdrawnOnDay(today) + request.cash > s_.max_cash_per_day)
    return Fail(ErrorCode::LIMIT_REACHED, "Withdrawals are closed for today. Please try again tomorrow.");

  WithdrawalRow w;
  w.user_id = player.user_id;
  w.kind = static_cast<int>(request.kind);
  w.ref_id = request.ref_id;
  w.cash = request.cash;
  w.unit = request.unit;
  w.coins = request.coins;
  w.account = request.account;
  w.social_id = request.social_id;
  w.state = static_cast<int>(WithdrawalState::SUBMITTED);
  w.created_at = now;
  w.created_day = today;
  w.updated_at = now;
  w.id = tx.InsertWithdrawal(w);
  // An id of 0 means the row was not inserted. Coins are taken only after this test, so a refused
  // prize costs nothing.
  if (w.id == 0) return Fail(ErrorCode::ALREADY_CLAIMED, "This prize has already been withdrawn.");
  tx.InsertWithdrawalEvent({w.id, w.state, now, "player", ""});
  if (request.coins > 0) {
    // Cannot go below zero, because the balance was compared with request.coins above.
    player.coin -= request.coins;
    tx.SavePlayer(player);
  }
  MailState(tx, w, now);
  return w;
}

Result<WithdrawalRow> ReviewQueue::Move(StoreTx& tx, std::int64_t id, WithdrawalState to, const std::string& reason,
                                        std::int64_t now) const {
  auto loaded = tx.LoadWithdrawal(id);
  if (!loaded) return Fail(ErrorCode::NOT_AVAILABLE, "There is no such withdrawal.");
  WithdrawalRow w = *loaded;
  const auto from = static_cast<WithdrawalState>(w.state);
  // Paid and rejected appear nowhere as a starting state, so both are final. Repeating a change is
  // refused too: approving an approved withdrawal fails here.
  const bool allowed = (to == WithdrawalState::APPROVED && from == WithdrawalState::SUBMITTED) ||
                       (to == WithdrawalState::PAID && from == WithdrawalState::APPROVED) ||
                       (to == WithdrawalState::REJECTED &&
                        (from == WithdrawalState::SUBMITTED || from == WithdrawalState::APPROVED));
  if (!allowed)
    return Fail(ErrorCode::NOT_READY, std::string("This withdrawal is ") + StateName(w.state) + " and cannot be " +
                                          StateName(static_cast<int>(to)) + ".");
  // The write transaction holds the lock, and the update only applies from the state read: a
  // second operator's change of the same withdrawal finds it moved and changes nothing.
  if (!tx.UpdateWithdrawalState(id, w.state, static_cast<int>(to), reason, now) ||
      !tx.InsertWithdrawalEvent({id, static_cast<int>(to), now, "operator", reason}))
    return Fail(ErrorCode::NOT_READY, "This withdrawal has changed meanwhile.");
  // Changed only after the update, which needs the old w.state as its condition. MailState below
  // picks its text from the new state and reason.
  w.state = static_cast<int>(to);
  w.reason = reason;
  w.updated_at = now;
  // Gives back what Submit took. The balance is loaded afresh, so a caller holding an older copy
  // of this player must not save it afterwards, or the refund is lost.
  if (to == WithdrawalState::REJECTED && w.coins > 0) {
    auto player = tx.LoadPlayer(w.user_id);
    if (!player) return Fail(ErrorCode::INTERNAL, "The player of this withdrawal is missing.");
    player->coin = SaturatingAdd(player->coin, w.coins);
    tx.SavePlayer(*player);
  }
  MailState(tx, w, now);
  return w;
}

Result<WithdrawalRow> ReviewQueue::Approve(StoreTx& tx, std::int64_t id, std::int64_t now) const {
  return Move(tx, id, WithdrawalState::APPROVED, "", now);
}

Result<WithdrawalRow> ReviewQueue::MarkPaid(StoreTx& tx, std::int64_t id, std::int64_t now) const {
  return Move(tx, id, WithdrawalState::PAID, "", now);
}

Result<WithdrawalRow> ReviewQueue::Reject(StoreTx& tx, std::int64_t id, const std::string& reason,
                                          std::int64_t now) const {
  // Counts bytes, not characters, so a reason in UTF-8 with accented letters reaches the limit
  // sooner.
  if (reason.empty() || reason.size() > 300)
    return Fail(ErrorCode::INVALID_FIELD, "Invalid field: reason must be 1 to 300 bytes.");
  return Move(tx, id, WithdrawalState::REJECTED, reason, now);
}

}  // namespace pellumo::server
