// The leaderboard: asked of the server at most once per RANK_REQUEST_CD_TIME seconds; in between
// it is served from memory, or after a restart from the answer text kept in the player state.

#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "core/state/PlayerStateManager.h"
#include "protocol/AnswerReader.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void HttpManager::RequestRank() {
  PlayerStateManager& player = PlayerStateManager::Instance();
  if (player.RankCdTime() - CommonUtil::GetTimeStamp() < 1) {
    Post(CmdEnum::RANK, nullptr, Bind(&HttpManager::OnRank), true);
    return;
  }
  if (!rankData_) {
    auto kept = ReadAnswer<wire::RankReceive>(player.RankData(), CmdEnum::RANK);
    if (!kept) {
      // Nothing usable was kept (the store lost it): ask the server after all.
      Post(CmdEnum::RANK, nullptr, Bind(&HttpManager::OnRank), true);
      return;
    }
    rankData_ = std::move(kept->data);
  }
  ReturnFromCache(CmdEnum::RANK);
}

bool HttpManager::OnRank(const std::string& answer) {
  auto read = ReadAnswer<wire::RankReceive>(answer, CmdEnum::RANK);
  if (!read) return false;
  PlayerStateManager& player = PlayerStateManager::Instance();
  player.SetRankData(answer);
  player.SetRankCdTime(CommonUtil::GetTimeStamp() + Constant::RANK_REQUEST_CD_TIME);
  rankData_ = std::move(read->data);
  DispatchEvent(EventType::RANK);
  return true;
}

}  // namespace pellumo
