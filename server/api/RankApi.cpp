// RANK: the leaderboard by dan, then stars, and the player's own place.
#include "protocol/wire/RankRecords.h"
#include "server/api/Services.h"

namespace pellumo::server {

using wire::CmdEnum;
using Auth = CommandTable::Auth;

// Places in the list are numbered in the order TopPlayers returns. The player's own place is
// counted separately, so it is found even when the list is too short to include them.
void RegisterRankCommands(CommandTable& table, const Services& s) {
  table.Add<wire::SendForm>(CmdEnum::RANK, Auth::PLAYER,
                            [&s](RequestContext& ctx, const wire::SendForm&) -> Result<wire::RankData> {
    return InRead<wire::RankData>(s.store, [&](StoreTx& tx) -> Result<wire::RankData> {
      wire::RankData data;
      int place = 0;
      for (const auto& row : tx.TopPlayers(s.config.rank.list_size))
        data.list.push_back({++place, row.user_id, row.avatar, row.user_name, {row.dan, row.star}});
      const auto p = tx.LoadPlayer(ctx.user_id);
      if (!p) return Fail(wire::ErrorCode::UNAUTHORIZED, "Please sign in again.");
      const int own = tx.PlayersAhead(p->dan, p->star, p->user_id) + 1;
      // With 4 players ahead the place is 5. Past max_rank it is sent as 0: with a maximum of 100,
      // place 100 is shown and 101 becomes 0.
      data.self = {own <= s.config.rank.max_rank ? own : 0, p->user_id, p->avatar, p->user_name, {p->dan, p->star}};
      return data;
    });
  });
}

}  // namespace pellumo::server
