/*
 * Turns a match request into a paid, unused battle session. The scene and the question bank are
 * checked before the write transaction opens. Inside it the day's free-match counter or the coin
 * balance pays and the session row is inserted, so payment and session belong to one transaction.
 */
#include "server/battle/BattleApi.h"

#include "protocol/wire/BattleRecords.h"
#include "server/rules/Random.h"

#include <algorithm>

namespace pellumo::server {

using wire::CmdEnum;
using wire::ErrorCode;
using Auth = CommandTable::Auth;

void RegisterBattleCommands(CommandTable& table, const Services& s) {
  table.Add<wire::BattleMatchForm>(CmdEnum::BATTLE_MATCH, Auth::PLAYER,
                                   [&s](RequestContext& ctx, const wire::BattleMatchForm& form) -> Result<wire::BattleMatch> {
    const auto& scenes = s.config.ad_config.gold_scenes;
    const auto gold = std::find_if(scenes.begin(), scenes.end(),
                                   [&](const wire::BattleScene& scene) { return scene.scene_type == form.scene; });
    // Past this check `gold` is a real entry whenever the scene is not 0, which the fee lookup
    // below relies on.
    if (form.scene != 0 && gold == scenes.end()) return Fail(ErrorCode::INVALID_FIELD, "Invalid field: scene.");
    if (s.bank.size() == 0) return Fail(ErrorCode::NOT_AVAILABLE, "No questions are available.");
    return InWrite<wire::BattleMatch>(s.store, [&](StoreTx& tx) -> Result<wire::BattleMatch> {
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      const std::int64_t today = s.Today(ctx.now);
      int fee = 0;
      if (form.scene == 0) {
        const std::string counter = AdCounterName("ad_free_match");
        const int used = tx.GetCounter(p.user_id, counter, today);
        // With a reward_count of 3, counts 0, 1 and 2 pass and the fourth request of the day is
        // refused.
        if (used >= s.config.ad_config.ad_free_match.reward_count)
          return Fail(ErrorCode::LIMIT_REACHED, "No free matches left today.");
        tx.SetCounter(p.user_id, counter, today, used + 1);
      } else {
        fee = gold->gold;
        if (p.coin < fee) return Fail(ErrorCode::NOT_ENOUGH_COINS, "Not enough coins.");
        p.coin -= fee;
      }
      tx.SavePlayer(p);
      const std::string session = RandomHexToken(24);
      BattleSessionRow row;
      // The row holds just the hash; the clear id leaves in the reply, and BattleLedger::Seat
      // hashes it again to find the row.
      row.id_hash = Sha256(session);
      row.user_id = p.user_id;
      row.scene = form.scene;
      // Fee and day are stored so that a refund gives back what was paid, to the counter of that
      // day.
      row.fee = fee;
      row.day = today;
      row.state = static_cast<int>(BattleSessionState::ISSUED);
      row.created_at = ctx.now;
      row.updated_at = ctx.now;
      tx.InsertBattleSession(row);
      return wire::BattleMatch{p.coin, session};
    });
  });
}

}  // namespace pellumo::server
