// CASH_OUT_LIST and CASH_OUT: the withdrawal tiers, and a cash-out into the review queue.
#include "protocol/wire/CashOutRecords.h"
#include "server/api/Services.h"

namespace pellumo::server {

using wire::CmdEnum;
using wire::ErrorCode;
using Auth = CommandTable::Auth;

namespace {

// Both the app's withdraw switch and a nonzero issuing country are needed. CASH_OUT_LIST and
// CASH_OUT both ask here, so a player who is shown no tiers is also refused a cash-out.
bool WithdrawalsOpen(const GameConfig& config) {
  return config.common.app_config.withdraw.enable && config.withdraw.issuing_country != 0;
}

// Accepts 1 to 19 digits and nothing else, so no sign or space; 19 is the digit count of the
// largest signed 64-bit number. Leading zeros pass here and are caught by the caller's comparison.
bool IsDecimal(const std::string& text) {
  if (text.empty() || text.size() > 19) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void RegisterCashOutCommands(CommandTable& table, const Services& s) {
  table.Add<wire::CashOutListForm>(CmdEnum::CASH_OUT_LIST, Auth::PLAYER,
                                   [&s](RequestContext& ctx, const wire::CashOutListForm& form)
                                       -> Result<wire::CashOutListData> {
    if (auto bad = CheckLength(form.package_name, "package_name", 0, 128)) return *bad;
    return InWrite<wire::CashOutListData>(s.store, [&](StoreTx& tx) -> Result<wire::CashOutListData> {
      wire::CashOutListData data;
      data.issuing_country = WithdrawalsOpen(s.config) ? 1 : 0;
      // Leaving here, before the share prompts are taken, keeps a waiting prompt for a later visit
      // when withdrawals are open.
      if (data.issuing_country == 0) return data;
      data.withdraw_coin_list = s.config.withdraw.tiers;
      // A withdrawal paid since the player last looked asks, once, to be shared.
      data.can_pop = tx.TakeSharePrompts(ctx.user_id) > 0 ? 1 : 0;
      return data;
    });
  });

  table.Add<wire::CashOutForm>(CmdEnum::CASH_OUT, Auth::PLAYER,
                               [&s](RequestContext& ctx, const wire::CashOutForm& form) -> Result<wire::CashOutData> {
    if (auto bad = CheckLength(form.package_name, "package_name", 0, 128)) return *bad;
    if (auto bad = CheckLength(form.whatapp_account, "whatapp_account", 0, 32)) return *bad;
    if (!WithdrawalsOpen(s.config)) return Fail(ErrorCode::NOT_AVAILABLE, "Withdrawals are not available.");
    // The account is where the money goes: a real e-mail address, not just any text with an "@".
    if (!IsEmailAddress(form.paypal_account)) return Fail(ErrorCode::INVALID_FIELD, "Please input a valid email!");
    // All four values must match one configured tier, so the cash of one tier cannot be combined
    // with the cost of another. The pointer refers into s.config and stays valid inside the
    // transaction below. If two tiers were identical in these fields, the later one would be used.
    const wire::CashOutItem* tier = nullptr;
    for (const auto& candidate : s.config.withdraw.tiers)
      if (candidate.cash == form.amount && candidate.cost == form.cost &&
          candidate.withdraw_type == form.withdraw_type && candidate.payment_type == form.payment_type)
        tier = &candidate;
    if (!tier) return Fail(ErrorCode::INVALID_FIELD, "Invalid field: amount and cost are no withdrawal tier.");
    return InWrite<wire::CashOutData>(s.store, [&](StoreTx& tx) -> Result<wire::CashOutData> {
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      // The social login the withdrawal names must be the one this account logged in with.
      if (p.facebook_id == 0) return Fail(ErrorCode::NOT_READY, "Please login your Facebook Account!");
      // The comparison is by text: for id 123, "123" passes and "0123" does not. The test for id 0
      // has to come first, or "0" would match an account that never logged in with Facebook.
      if (!IsDecimal(form.whatapp_account) || form.whatapp_account != std::to_string(p.facebook_id))
        return Fail(ErrorCode::INVALID_FIELD, "Invalid field: whatapp_account is not your Facebook account.");
      // Cash, unit and cost are taken from the tier, not from the form; the unit is not something
      // the form was matched on.
      WithdrawalRequest request;
      request.kind = WithdrawalKind::CASH_OUT;
      request.cash = tier->cash;
      request.unit = tier->unit;
      request.coins = tier->cost;
      request.account = form.paypal_account;
      request.social_id = p.facebook_id;
      // This handler neither checks the balance nor deducts coins itself. The price travels in
      // request.coins, and Submit gets the player row and the open transaction; its failure goes
      // to the player unchanged.
      auto queued = s.Queue().Submit(tx, p, request, ctx.now, s.Today(ctx.now));
      if (!queued) return queued.failure();
      wire::CashOutData data;
      data.record_id = static_cast<int>(queued.value().id);
      return data;
    });
  });
}

}  // namespace pellumo::server
