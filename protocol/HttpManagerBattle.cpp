// A battle's entry: BATTLE_MATCH takes the free match or the gold scene's fee and answers the
// session id the battle socket then binds to. The battle itself runs over Socket.IO
// (modes/battle/SocketManager).

#include "protocol/AnswerReader.h"
#include "protocol/HttpManager.h"
#include "protocol/wire/BattleRecords.h"

namespace pellumo {

void HttpManager::RequestBattleMatch(int scene) {
  wire::BattleMatchForm form;
  form.scene = scene;
  Post(CmdEnum::BATTLE_MATCH, std::move(form), Bind(&HttpManager::OnBattleMatch), true);
}

bool HttpManager::OnBattleMatch(const std::string& answer) {
  auto read = ReadAnswer<wire::BattleMatchData>(answer, CmdEnum::BATTLE_MATCH);
  if (!read) return false;
  if (wire::ConfigData* config = ConfigData()) config->coin = read->data.coin;
  DispatchEvent(EventType::UPDATE_COIN);
  DispatchEvent(EventType::BATTLE_MATCH, read->data.session_id);
  return true;
}

}  // namespace pellumo
