#include "modes/quiz/QuizController.h"

#include "core/panels/AlertData.h"
#include "core/hostcalls/AdType.h"
#include "core/util/CommonUtil.h"
#include "core/bus/EventDispatcher.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "engine/runtime/Engine.h"
#include "engine/resources/Resources.h"
#include "core/boot/SingletonInstance.h"
#include "host/AdMananger.h"
#include "protocol/HttpManager.h"
#include "protocol/RewardTypes.h"

namespace pellumo {

namespace {

EventListener Listener(QuizController* self, void (QuizController::*handler)(const BaseEvent&)) {
  return EventListener::Of(self, handler);
}

// A reward answer after a right verdict carries the next question; one without choices (a
// server whose question bank ran dry) cannot be played.
bool IsPlayable(const wire::QuizTopic& topic) { return topic.question_id != 0 && !topic.list.empty(); }

}  // namespace

QuizController& QuizController::Instance() { return SingletonInstance<QuizController>::Instance(); }

QuizController::QuizController() {
  // The dispatchers the controller listens on are made first, so that they outlive it when the
  // single instances are cleared (newest first) and its listener set can still leave them.
  HttpManager::Instance();
  AdMananger::Instance();
}

void QuizController::AddListeners() {
  // Listening again moves the listeners to the end of their lists, as registering them again
  // would, instead of doubling them.
  listeners_.Release();
  auto& http = HttpManager::Instance();
  listeners_.Listen(http, EventType::BALANCE_QUIZ, Listener(this, &QuizController::OnBalanceQuiz));
  listeners_.Listen(http, EventType::START_GAME, Listener(this, &QuizController::OnStartGame));
  listeners_.Listen(http, EventType::RECEIVE_QUIZ_REWARD, Listener(this, &QuizController::OnReceiveQuizReward));
  auto& ads = AdMananger::Instance();
  listeners_.Listen(ads, EventType::AD_DISPLAY_SUCCESS, Listener(this, &QuizController::OnAdDisplay));
  listeners_.Listen(ads, EventType::AD_DISPLAY_FAIL, Listener(this, &QuizController::OnAdDisplay));
}

void QuizController::StartGame() {
  watch_.Cancel();
  AddListeners();
  playing_ = true;
  HttpManager::Instance().RequestGameStart();
}

void QuizController::ChooseResult(int chooseValue) {
  lastChoice_ = chooseValue;
  SendChoice();
}

void QuizController::SendChoice() {
  HttpManager::Instance().RequestBalanceQuiz(topicInfo.question_id, lastChoice_);
  watch_.Start(CmdEnum::BALANCE_QUIZ, Main::Instance(),
               [this] { AskRetry(ANSWER_NOT_JUDGED, &QuizController::SendChoice); },
               [this] { EndGame(); });
}

void QuizController::ReceiveReward(bool isDouble) {
  needShowAD = !isDouble;
  lastIsDouble_ = isDouble;
  SendClaim();
}

void QuizController::SendClaim() {
  HttpManager::Instance().RequestNewReceiveReward(lastIsDouble_ ? 1 : 0);
  watch_.Start(CmdEnum::NEW_RECEIVE_REWARD, Main::Instance(),
               [this] { AskRetry(REWARD_NOT_CLAIMED, &QuizController::SendClaim); },
               [this] { EndGame(); });
}

void QuizController::AskRetry(const char* message, void (QuizController::*resend)()) {
  AlertData alert;
  alert.title = "Tips";
  alert.msg = message;
  alert.onOK = [this, resend] { (this->*resend)(); };
  alert.onClose = [this] { EndGame(); };
  ModuleManager::Instance().Show(ModuleType::AlertPanel, alert);
}

void QuizController::OnStartGame(const BaseEvent& evt) {
  const auto* data = evt.Get<wire::StartGameData>();
  if (!data) return;
  playTime = 0;
  topicInfo = data->question;
  if (!ModuleManager::Instance().ModuleIsShow(ModuleType::QuizPanelV_1_1_1))
    ModuleManager::Instance().Show(ModuleType::QuizPanelV_1_1_1);
  RaiseQuiz();
}

void QuizController::OnBalanceQuiz(const BaseEvent& evt) {
  const auto* data = evt.Get<wire::BalanceQuizData>();
  if (!data) return;
  watch_.Answered();
  balanceQuizInfo = *data;
  ModuleManager::Instance().Show(ModuleType::QuizResultPanelV_1_1_1, balanceQuizInfo);
}

void QuizController::OnReceiveQuizReward(const BaseEvent& evt) {
  const auto* data = evt.Get<wire::NewReceiveQuizReward>();
  if (!data) return;
  watch_.Answered();
  ModuleManager& modules = ModuleManager::Instance();
  modules.Hide(ModuleType::QuizResultPanelV_1_1_1);
  modules.Show(ModuleType::RewardAnimationPanel, RewardAnimationType::COIN);
  const bool right = balanceQuizInfo.result_type == 1;
  if (right) {
    if (wire::ConfigData* config = HttpManager::Instance().ConfigData()) config->gift_progress += 1;
    GlobalDispatcher::Instance().DispatchEvent(EventType::UPDATE_GIFT);
  }
  if (right && IsPlayable(data->question)) {
    topicInfo = data->question;
  } else {
    EndGame();
  }

  const wire::AdBannerConfig* ads = HttpManager::Instance().AdBannerConfig();
  const int every = ads ? ads->quiz_showad_count : 0;
  if (needShowAD && every > 0) {
    ++playTime;
    // With interstitials switched off the manager shows nothing and reports nothing, so the
    // next question must not wait for an outcome that never comes.
    if (playTime >= every && AdTypeGateOpen(AdType::game_level_int, *ads)) {
      playTime = 0;
      AdMananger::Instance().ShowAd(AdName::PellumoGame_Intquiz, AdType::game_level_int, true, true);
      return;  // the next question follows the interstitial, shown or failed
    }
    if (playTime >= every) playTime = 0;
  }
  RaiseQuiz();
}

void QuizController::OnAdDisplay(const BaseEvent& evt) {
  if (!AdMananger::IsPlacement(evt, AdName::PellumoGame_Intquiz)) return;
  RaiseQuiz();
}

void QuizController::RaiseQuiz() { GlobalDispatcher::Instance().DispatchEvent(EventType::QUIZ, topicInfo); }

void QuizController::EndGame() {
  watch_.Cancel();
  playing_ = false;
  ModuleManager& modules = ModuleManager::Instance();
  modules.Hide(ModuleType::QuizResultPanelV_1_1_1);
  modules.Hide(ModuleType::QuizPanelV_1_1_1);
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
  listeners_.Release();
  // The game's pictures (question pictures, mostly) go unless something still shows them.
  engine::Engine::Get().resources().ReleaseUnused();
}

}  // namespace pellumo
