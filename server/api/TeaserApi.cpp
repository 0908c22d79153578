// TEASER_RECEIVE_REWARD, TEASER_PASS and TEASER_GET_TIP.
//
// The client judges a puzzle itself, so the server bounds what a claim can be worth: a level is
// paid once per player, only once the player has reached it (the level after the highest one
// completed or skipped, or any before it), and doubled only while the day's ad claims last.
#include "protocol/wire/TeaserRecords.h"
#include "server/api/Services.h"

#include <algorithm>

namespace pellumo::server {

using wire::CmdEnum;
using wire::ErrorCode;
using Auth = CommandTable::Auth;

namespace {

// Daily counter of the claims doubled by the ad.
constexpr const char* kAdClaimsCounter = "teaser_ad_claims";

std::optional<Failure> CheckLevel(const Services& s, int level_id) {
  if (s.levels.size() == 0) return Fail(ErrorCode::NOT_AVAILABLE, "Puzzles are not available right now.");
  if (!s.levels.Reward(level_id)) return Fail(ErrorCode::INVALID_FIELD, "Invalid field: level_id is not a level.");
  return std::nullopt;
}

// A level is open to the player when it is at most one beyond the highest level completed.
std::optional<Failure> CheckReached(const PlayerRow& p, int level_id) {
  if (level_id > p.teaser_level + 1) return Fail(ErrorCode::NOT_READY, "This level is not open yet.");
  return std::nullopt;
}

}  // namespace

void RegisterTeaserCommands(CommandTable& table, const Services& s) {
  table.Add<wire::TeaserReceiveRewardForm>(
      CmdEnum::TEASER_RECEIVE_REWARD, Auth::PLAYER,
      [&s](RequestContext& ctx, const wire::TeaserReceiveRewardForm& form) -> Result<wire::TeaserReceiveReward> {
        if (auto bad = CheckRange(form.is_double, "is_double", 0, 1)) return *bad;
        if (auto bad = CheckLevel(s, form.level_id)) return *bad;
        return InWrite<wire::TeaserReceiveReward>(s.store, [&](StoreTx& tx) -> Result<wire::TeaserReceiveReward> {
          auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
          if (!loaded) return loaded.failure();
          PlayerRow& p = loaded.value();
          if (auto closed = CheckReached(p, form.level_id)) return *closed;
          int coins = *s.levels.Reward(form.level_id);
          const std::int64_t today = s.Today(ctx.now);
          const int adClaims = tx.GetCounter(ctx.user_id, kAdClaimsCounter, today);
          // A doubled claim uses up one of the day's ad claims, like every other ad reward.
          const bool doubled = form.is_double == 1 && adClaims < s.config.teaser.daily_ad_claims && coins > 0;
          if (doubled) coins = SaturatingAdd(0, static_cast<long long>(coins) * s.config.teaser.double_multiple);
          if (!tx.InsertTeaserPaid(ctx.user_id, form.level_id, coins, ctx.now))
            return Fail(ErrorCode::TEASER_ALREADY_PAID, "This level's reward has already been collected.");
          if (doubled) tx.SetCounter(ctx.user_id, kAdClaimsCounter, today, adClaims + 1);
          p.coin = SaturatingAdd(p.coin, coins);
          p.teaser_level = std::max(p.teaser_level, form.level_id);
          tx.SavePlayer(p);
          return wire::TeaserReceiveReward{p.coin, coins};
        });
      });

  table.Add<wire::TeaserPassForm>(
      CmdEnum::TEASER_PASS, Auth::PLAYER,
      [&s](RequestContext& ctx, const wire::TeaserPassForm& form) -> Result<wire::TeaserUseLantern> {
        if (auto bad = CheckLevel(s, form.level_id)) return *bad;
        return InWrite<wire::TeaserUseLantern>(s.store, [&](StoreTx& tx) -> Result<wire::TeaserUseLantern> {
          auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
          if (!loaded) return loaded.failure();
          PlayerRow& p = loaded.value();
          if (auto closed = CheckReached(p, form.level_id)) return *closed;
          const int cost = s.config.ad_config.teaserPassSpend;
          if (p.prop < cost) return Fail(ErrorCode::NOT_ENOUGH_LANTERNS, "Not enough lanterns.");
          p.prop -= cost;
          p.teaser_level = std::max(p.teaser_level, form.level_id);
          tx.SavePlayer(p);
          return wire::TeaserUseLantern{p.prop};
        });
      });

  table.Add<wire::SendForm>(CmdEnum::TEASER_GET_TIP, Auth::PLAYER,
                            [&s](RequestContext& ctx, const wire::SendForm&) -> Result<wire::TeaserUseLantern> {
    return InWrite<wire::TeaserUseLantern>(s.store, [&](StoreTx& tx) -> Result<wire::TeaserUseLantern> {
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      const int cost = s.config.ad_config.teaserTipSpend;
      if (p.prop < cost) return Fail(ErrorCode::NOT_ENOUGH_LANTERNS, "Not enough lanterns.");
      p.prop -= cost;
      tx.SavePlayer(p);
      return wire::TeaserUseLantern{p.prop};
    });
  });
}

}  // namespace pellumo::server
