// SIGN_CONFIG and SIGN_REWARD.
#include "protocol/wire/SignRecords.h"
#include "server/api/Services.h"

namespace pellumo::server {

using wire::CmdEnum;
using wire::ErrorCode;
using Auth = CommandTable::Auth;

void RegisterSignCommands(CommandTable& table, const Services& s) {
  table.Add<wire::SendForm>(CmdEnum::SIGN_CONFIG, Auth::PLAYER,
                            [&s](RequestContext& ctx, const wire::SendForm&) -> Result<wire::SignConfigData> {
    // A read transaction is enough: LoadPlayer's updates stay in memory and are worked out again
    // on the next load.
    return InRead<wire::SignConfigData>(s.store, [&](StoreTx& tx) -> Result<wire::SignConfigData> {
      auto p = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!p) return p.failure();
      const SignState state = SignCalendar(p.value(), s.Today(ctx.now), s.config.sign.reset_on_miss);
      return wire::SignConfigData{SignWeek(state, s.config.sign)};
    });
  });

  table.Add<wire::SignRewardForm>(CmdEnum::SIGN_REWARD, Auth::PLAYER,
                                  [&s](RequestContext& ctx, const wire::SignRewardForm& form) -> Result<wire::SignRewardData> {
    // This range is what keeps the index form.day - 1 below within the seven days of a week.
    if (auto bad = CheckRange(form.day, "day", 1, 7)) return *bad;
    if (auto bad = CheckRange(form.ad_mutiple, "ad_mutiple", 0, 1)) return *bad;
    return InWrite<wire::SignRewardData>(s.store, [&](StoreTx& tx) -> Result<wire::SignRewardData> {
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      const std::int64_t today = s.Today(ctx.now);
      // The calendar must be worked out before sign_date and sign_day are overwritten, because it
      // derives today's place in the cycle from the row.
      const SignState state = SignCalendar(p, today, s.config.sign.reset_on_miss);
      if (state.signed_today) return Fail(ErrorCode::ALREADY_CLAIMED, "You have already signed in today.");
      if (form.day != state.today_cycle_day) return Fail(ErrorCode::NOT_READY, "This day cannot be signed today.");
      // The claim row backs up the signed_today check: if it cannot be inserted, the request ends
      // before anything is paid.
      if (!tx.InsertSignClaim(ctx.user_id, today, form.day, ctx.now))
        return Fail(ErrorCode::ALREADY_CLAIMED, "You have already signed in today.");
      const SignDay& day = s.config.sign.days[static_cast<std::size_t>(form.day - 1)];
      // The multiple applies to coins and lanterns alike. A day worth 100 coins and 1 lantern with
      // a multiple of 2 pays 200 and 2 when the ad was watched.
      const int multiple = form.ad_mutiple == 1 ? day.ad_mutiple : 1;
      wire::SignRewardData data;
      data.add_coin = day.reward * multiple;
      data.add_prop = day.prop * multiple;
      // A day that pays both goods is reported as type 1; type 2 is left for days without coins.
      data.reward_type = day.reward > 0 ? 1 : 2;
      p.coin = SaturatingAdd(p.coin, data.add_coin);
      p.prop = SaturatingAdd(p.prop, data.add_prop);
      // Date and day are saved together with the payout, so the next SignCalendar call sees this
      // sign-in and a second request is refused.
      p.sign_date = today;
      p.sign_day = form.day;
      data.reward = p.coin;
      tx.SavePlayer(p);
      return data;
    });
  });
}

}  // namespace pellumo::server
