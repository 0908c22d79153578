/*
 * Carries a battle from the match request to the return to the start screen, turning server
 * messages into stored state, screen changes and dispatcher events. The match answer stores the
 * session id and connects the socket; the room then fixes the two seats, and a new question is
 * stored before QUIZ is raised for the battle screen. Outgoing messages take the session id, room
 * id and question from that stored state, so the room has to be set before readiness or answers
 * are sent.
 */
#include "modes/battle/BattleController.h"

#include "core/boot/Main.h"
#include "core/boot/SingletonInstance.h"
#include "core/bus/EventDispatcher.h"
#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/panels/ModuleManager.h"
#include "core/util/CommonUtil.h"
#include "host/AdMananger.h"
#include "modes/battle/AddScoreComponent.h"
#include "modes/battle/RobotPlanner.h"
#include "modes/battle/SocketManager.h"
#include "protocol/HttpManager.h"
#include "protocol/RewardTypes.h"

namespace pellumo {

namespace {
// The seat getters return references, so their fallback needs static storage; a temporary would
// dangle as soon as the getter returned.
const wire::Player kNobody{};
}  // namespace

BattleController& BattleController::Instance() { return SingletonInstance<BattleController>::Instance(); }

BattleController::BattleController() {
  // The dispatchers it listens on outlive it (single instances go newest first).
  HttpManager::Instance();
  AdMananger::Instance();
  SocketManager::Instance();
}

void BattleController::StartMatch(int scene) {
  // Subscribing comes before the request, so even an answer dispatched during the call would find
  // its listener.
  if (matchListener_.empty())
    matchListener_.Listen(HttpManager::Instance(), EventType::BATTLE_MATCH,
                          EventListener::Of(this, &BattleController::OnBattleMatch));
  HttpManager::Instance().RequestBattleMatch(scene);
}

void BattleController::OnBattleMatch(const BaseEvent& evt) {
  const auto* sid = evt.Get<std::string>();
  if (!sid) return;
  mySid = *sid;
  matchListener_.Release();
  // Emptying the old room id makes SetRoomInfo treat the next room as new. Both records are
  // cleared before Connect, so nothing that arrives over the new session is wiped.
  roomInfo = {};
  topicInfo = {};
  ModuleManager::Instance().Show(ModuleType::BattleMatchPanel);
  SocketManager::Instance().Connect();
}

void BattleController::SetRoomInfo(const wire::MatchOver& room) {
  ModuleManager& modules = ModuleManager::Instance();
  // The same room again (the seat claimed back after a reconnection): the battle goes on.
  const bool again = !roomInfo.room_id.empty() && room.room_id == roomInfo.room_id;
  // The comparison with the old room has to come before this assignment, or any non-empty id would
  // look like the same room.
  roomInfo = room;
  SetMyIndex();
  // The same room with neither screen showing still goes on to the ready screen.
  if (again && (modules.ModuleIsShow(ModuleType::BattleReadyPanel) || modules.ModuleIsShow(ModuleType::BattlePanel)))
    return;
  modules.Hide(ModuleType::BattleStartPanel);
  modules.Hide(ModuleType::BattleMatchPanel);
  modules.Show(ModuleType::BattleReadyPanel);
}

void BattleController::SetMyIndex() {
  for (size_t i = 0; i < roomInfo.room_info.size(); ++i) {
    if (roomInfo.room_info[i].session_id == mySid) {
      myIndex = static_cast<int>(i);
      break;
    }
  }
  // Seat 0 gives opponent 1 and seat 1 gives opponent 0. In a room with a single entry, index 1 is
  // out of range and GetOtherInfo falls back to the blank player.
  otherIndex = myIndex == 0 ? 1 : 0;
  otherSid = GetOtherInfo().session_id;
}

const wire::Player& BattleController::GetMyInfo() const {
  // A negative index turns into a huge size_t, so the one comparison below rejects both ends of
  // the range.
  const auto i = static_cast<size_t>(myIndex);
  return i < roomInfo.room_info.size() ? roomInfo.room_info[i] : kNobody;
}

const wire::Player& BattleController::GetOtherInfo() const {
  const auto i = static_cast<size_t>(otherIndex);
  return i < roomInfo.room_info.size() ? roomInfo.room_info[i] : kNobody;
}

void BattleController::SendReadyEvent(int topicIndex) {
  if (topicIndex == -1) topicIndex = topicInfo.current_topic_index;
  SocketManager::Instance().EmitToReady(mySid, roomInfo.room_id, topicIndex);
}

void BattleController::SetCurrentTopic(const wire::TopicInfo& topic) {
  ModuleManager& modules = ModuleManager::Instance();
  const bool shown = modules.ModuleIsShow(ModuleType::BattlePanel);
  // A question the screen has already (sent again to a seat claimed back) changes nothing.
  if (shown && topic.current_topic_index == topicInfo.current_topic_index &&
      topic.question.question_id == topicInfo.question.question_id)
    return;
  topicInfo = topic;
  if (!shown) {
    modules.Hide(ModuleType::BattleReadyPanel);
    modules.Show(ModuleType::BattlePanel, GetOtherInfo().is_robot);
  }
  // Raised after Show because BattlePanel subscribes to QUIZ in its OnShow; sent earlier, the
  // first question would find no battle screen listening.
  GlobalDispatcher::Instance().DispatchEvent(EventType::QUIZ, topicInfo);
}

void BattleController::ChooseAnswer(bool myself, int chooseValue, int type) {
  // BattlePanel passes type 1 for an answer bought with lanterns and 0 otherwise. For the player,
  // a chooseValue of -1 reports that time ran out.
  SocketManager::Instance().EmitToSendAnswer(myself ? mySid : otherSid, roomInfo.room_id,
                                             topicInfo.question.question_id, type, chooseValue);
}

void BattleController::ShowResult(const wire::GetResult& result) {
  // A result that adds nothing skips the score display, but SHOW_RESULT still goes out, since
  // BattlePanel marks choices and closes the question from it.
  if (result.add_scores != 0) AddScoreComponent::Show(IsSelf(result.session_id), result.add_scores);
  GlobalDispatcher::Instance().DispatchEvent(EventType::SHOW_RESULT, result);
}

void BattleController::AbandonBattle() { SocketManager::Instance().EmitToAbandonBattle(mySid, roomInfo.room_id); }

void BattleController::Balance(const wire::BalanceInfo& info) {
  ModuleManager& modules = ModuleManager::Instance();
  // The battle can end while the exit question is open, so that panel is closed before the result
  // appears.
  modules.Hide(ModuleType::BattleExitConfirmPanel);
  modules.Show(ModuleType::BattleResultPanel, info);
}

void BattleController::BackToStart(bool win) {
  AdMananger::Instance().ShowAd(AdName::PellumoGame_fightend, AdType::fightend_int, false, true);
  ModuleManager& modules = ModuleManager::Instance();
  modules.Hide(ModuleType::BattleResultPanel);
  modules.Hide(ModuleType::BattlePanel);
  modules.Show(ModuleType::BattleStartPanel);
  if (win) modules.Show(ModuleType::RewardAnimationPanel, RewardAnimationType::COIN);
}

int BattleController::GetRobotDiff() const { return RobotPlanner::DifficultyClass(topicInfo.question.difficulty); }

int BattleController::GetRobotChooseValue() const {
  const auto& list = topicInfo.question.list;
  // Returning -1 for a question without choices also keeps the draw below from running on an empty
  // range.
  if (list.empty()) return -1;
  return list[static_cast<size_t>(CommonUtil::GetRandomNum(0, static_cast<int>(list.size()), false))].value;
}

bool BattleController::IsDoubleScore() const {
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  // With a minimum of 4, questions 4, 5 and later count double; without a config none does.
  return config && topicInfo.current_topic_index >= config->battle_double_score_min;
}

bool BattleController::IsLastOneTopic() const {
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  // With a maximum of 5 only index 5 is the last. Without a config no question is, so BattlePanel
  // fades each one out.
  return config && topicInfo.current_topic_index == config->battle_max_question_num;
}

}  // namespace pellumo
