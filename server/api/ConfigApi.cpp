// COMMON_CONFIG, COMMON_UPDATE and AD_CONFIG.
#include "protocol/wire/AdBannerConfig.h"
#include "server/api/Services.h"
#include "server/rules/DrawRules.h"

namespace pellumo::server {

using wire::CmdEnum;
using Auth = CommandTable::Auth;

// Name of the daily counter for one reward: "ad_reward" gives "ad:ad_reward". Code that counts a
// watched ad has to use the same name, or AD_CONFIG goes on showing the full allowance.
std::string AdCounterName(std::string_view reward_key) { return "ad:" + std::string(reward_key); }

void RegisterConfigCommands(CommandTable& table, const Services& s) {
  table.Add<wire::CommonConfigForm>(CmdEnum::COMMON_CONFIG, Auth::NONE,
                                    [&s](RequestContext&, const wire::CommonConfigForm&) -> Result<wire::CommonAppConfig> {
    wire::CommonAppConfig data;
    data.app_config = s.config.common.app_config;
    return data;
  });

  table.Add<wire::CommonConfigForm>(CmdEnum::COMMON_UPDATE, Auth::NONE,
                                    [&s](RequestContext&, const wire::CommonConfigForm& form) -> Result<wire::VersionData> {
    const UpdateSettings& u = s.config.common.update;
    wire::VersionData data;
    // With 120 as the latest version, 119 gives 1 while 120 and 121 give 0. The remaining fields
    // are filled in either way, so only this flag says whether there is an update.
    data.update = form.pkg_ver < u.latest_version_code ? 1 : 0;
    data.version_code = u.latest_version_code;
    data.type = u.type;
    data.subject = u.subject;
    data.content = u.content;
    data.new_app = u.new_app;
    return data;
  });

  table.Add<wire::AdBannerConfigForm>(CmdEnum::AD_CONFIG, Auth::PLAYER,
                                      [&s](RequestContext& ctx, const wire::AdBannerConfigForm&) -> Result<wire::AdBannerAppConfig> {
    return InRead<wire::AdBannerAppConfig>(s.store, [&](StoreTx& tx) -> Result<wire::AdBannerAppConfig> {
      wire::AdBannerAppConfig data;
      // This is a copy, and `c` below refers to it. The adjustments for one player therefore stay
      // in this answer and never reach the shared configuration.
      data.app_config = s.config.ad_config;
      data.game_config.remove_prop_cost = s.config.quiz.remove_cost;
      data.game_config.reveal_prop_cost = s.config.quiz.reveal_cost;
      data.game_config.slot_double_multiple = s.config.slot.double_multiple;
      wire::AdBannerConfig& c = data.app_config;
      // The battle server: this process's own, or the one process that runs the rooms.
      if (c.socket_url.empty()) c.socket_url = s.config.battle.url.empty() ? s.public_url : s.config.battle.url;
      // Each draw ticket's round, entry id - 1: the draw screens write "Every " before it.
      c.dollarWinTimePerRound.clear();
      // The list was cleared first because configured entries would shift the positions. Entry id
      // - 1 holds only if the tickets are configured in id order, starting from 1 without gaps.
      for (const auto& ticket : s.config.draw.tickets) c.dollarWinTimePerRound.push_back(RoundText(ticket.round_seconds));
      // reward_count in the configuration is the daily limit; the player gets what is left today.
      const std::int64_t today = s.Today(ctx.now);
      // The pointers lead into `c`, so the loop edits the answer itself. Each key must be the one
      // under which that reward is counted.
      const std::pair<wire::AdReward*, const char*> rewards[] = {
          {&c.ad_reward, "ad_reward"},
          {&c.ad_prop_reward, "ad_prop_reward"},
          {&c.ad_energy_reward, "ad_energy_reward"},
          {&c.not_enough_prop_reward, "not_enough_prop_reward"},
          {&c.teaser_gift_lantern, "teaser_gift_lantern"},
          {&c.ad_free_match, "ad_free_match"},
      };
      // A limit of 5 with 3 used today leaves 2. If the limit is lowered to 2 after 3 were used,
      // the result would be -1, which max turns into 0.
      for (const auto& [reward, key] : rewards)
        reward->reward_count = std::max(0, reward->reward_count - tx.GetCounter(ctx.user_id, AdCounterName(key), today));
      return data;
    });
  });
}

}  // namespace pellumo::server
