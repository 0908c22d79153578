#include "core/startup/LoginPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/util/Constant.h"
#include "core/boot/Debug.h"
#include "core/boot/GamesManager.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlayerStateManager.h"
#include "core/boot/SetTimeout.h"
#include "engine/runtime/Engine.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Slider.h"
#include "host/AdMananger.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/util/CommonUtil.h"
#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "host/OfferWallUtil.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {
// How far past the last step done time alone may move the bar: almost to the next step.
constexpr float kTimeLead = 0.9f;
constexpr EventType kProgressEvents[] = {EventType::COMMON_CONFIG, EventType::VERSION,     EventType::CONFIG,
                                         EventType::LOGIN,         EventType::USER_STATUS, EventType::AD_BANNER_CONFIG};
}

void LoginPanel::OnAwake() {
  AppModule::OnAwake();
  if (engine::Node* n = node()->Find("loadProcessText")) loadProcessText_ = n->GetComponent<engine::Text>();
  if (engine::Node* n = node()->Find("loadSlider")) loadSlider_ = n->GetComponent<engine::Slider>();
  if (engine::Node* n = node()->Find("tipText")) {
    if (auto* tip = n->GetComponent<engine::Text>()) tip->SetText(Constant::ANDROID_LOGIN_TIP);
  }
}

void LoginPanel::OnShow() {
  AppModule::OnShow();
  const std::string* purpose = DataAs<std::string>();
  isRebuild_ = purpose && *purpose == kRebuildSession;
  if (isRebuild_) {
    isShowSplashAd_ = false;
  } else {
    DecideSplashAd();
  }
  RegisterListeners();
  // Every failed step ends on an alert whose buttons start a new attempt (OnConnect).
  HttpManager::Instance().SetChainRetry(true);
  OnConnect(BaseEvent());
}

void LoginPanel::DecideSplashAd() {
  auto& state = PlayerStateManager::Instance();
  state.SetLoginCountDay(state.LoginCountDay() + 1);
  bool wasFirstInstall = state.IsFirstInstall();
  bool show = false;
  if (!wasFirstInstall) {
    if (state.IsFirstLoginDay()) {
      show = true;
    } else {
      int gap = state.SplashAdShowGap();
      // A gap of -1 makes every launch due; 0 makes none due by this rule.
      show = gap == -1 || (gap != 0 && state.LoginCountDay() % gap == 0);
    }
  }
  isShowSplashAd_ = show;
  if (show) AdMananger::Instance().ShowAd(AdName::PellumoGame_OpenInt, AdType::open_int, false, true);
  if (wasFirstInstall) state.SetIsFirstInstall(false);
}

void LoginPanel::RegisterListeners() {
  // Released when the panel hides.
  auto& http = HttpManager::Instance();
  for (EventType type : kProgressEvents) listeners.Listen(http, type, EventListener::Of(this, &LoginPanel::OnLoadProgress));
  listeners.Listen(http, EventType::REGISTER, EventListener::Of(this, &LoginPanel::OnRegister));
  listeners.Listen(GamesManager::Instance(), EventType::NETWORK_ERROR, EventListener::Of(this, &LoginPanel::OnConnect));
  listeners.Listen(AdMananger::Instance(), EventType::AD_DISPLAY_FAIL, EventListener::Of(this, &LoginPanel::OnAdDisplayFail));
  listeners.Listen(GlobalDispatcher::Instance(), EventType::SKIP_SPLASH_AD,
                   EventListener::Of(this, &LoginPanel::OnSkipSplashAd));
  OfferWallUtil::Instance().AddEventListens();
}

void LoginPanel::OnHide() {
  AppModule::OnHide();
  HttpManager::Instance().SetChainRetry(false);
  OfferWallUtil::Instance().RemoveEventListens();
}

void LoginPanel::OnConnect(const BaseEvent&) {
  // A new attempt: what an earlier one counted does not count for this one, and an entry into
  // the hub that the last attempt scheduled waits for this one.
  SetTimeout::Clear(Action::Of(this, &LoginPanel::WaitEnterGame));
  deltaTime_ = 0;
  loadingIndex_ = 0;
  loadCompleteCount_ = 0;
  stepsDone_.clear();
  isComplete_ = false;
  HttpManager::Instance().RequestCommonConfig();
}

void LoginPanel::CountStep(EventType step) {
  isComplete_ = false;
  if (std::find(stepsDone_.begin(), stepsDone_.end(), step) != stepsDone_.end()) return;
  stepsDone_.push_back(step);
  loadCompleteCount_ = static_cast<float>(stepsDone_.size());
}

void LoginPanel::OnLoadProgress(const BaseEvent& evt) { CountStep(evt.Type()); }

void LoginPanel::OnRegister(const BaseEvent& evt) {
  int userId = PlayerStateManager::Instance().UserId();
  NativeCallUtil::Instance().StartByAntiSpamSdk(userId);
  NativeCallUtil::Instance().LoginByAntiSpamSdk(userId);
  CountStep(evt.Type());
}

void LoginPanel::OnUpdate() {
  AppModule::OnUpdate();
  if (isHide || isComplete_) return;
  float dt = engine::Engine::Get().time().deltaTime;
  deltaTime_ += dt;
  if (deltaTime_ >= 1.0f) {
    // The bar stalls one second after its last step; this frame still moves it.
    deltaTime_ = 0;
    isComplete_ = true;
  }
  loadingIndex_ += dt;
  if (loadCompleteCount_ > loadingIndex_) loadingIndex_ = loadCompleteCount_;
  // Time moves the bar between steps, but a step is shown done only when it is.
  loadingIndex_ = std::min(loadingIndex_, loadCompleteCount_ + kTimeLead);
  if (loadingIndex_ >= REQUEST_SERVER_TOTAL) {
    Debug::Log("GetElapsedMilliseconds>>>" + std::to_string(Main::Instance()->GetElapsedMilliseconds()));
    isComplete_ = true;
    loadingIndex_ = REQUEST_SERVER_TOTAL;
    SetTimeout::Start(Action::Of(this, &LoginPanel::WaitEnterGame), isShowSplashAd_ ? WAIT_FOR_SPLASH_AD : NORMAL_WAIT_TIME,
                      true);
    if (!isRebuild_) {  // a rebuilt session is no launch
      auto& native = NativeCallUtil::Instance();
      native.ReportEvent(Category::app_pellumo, EventName::ga_appstart, ReportEventType::general);
      native.ReportEvent(Category::app_pellumo, EventName::ga_app_daily_active, ReportEventType::general);
      native.ReportEvent(Category::AppLaunch, EventName::ga_load_time, ReportEventType::value,
                         Main::Instance()->GetElapsedMilliseconds());
    }
  }
  ShowProgress();
}

void LoginPanel::ShowProgress() {
  float value = loadingIndex_ / REQUEST_SERVER_TOTAL;
  if (loadSlider_) loadSlider_->SetValue(value);
  if (loadProcessText_) loadProcessText_->SetText(std::to_string(static_cast<int>(value * LOAD_TOTAL)) + "%");
}

void LoginPanel::OnAdDisplayFail(const BaseEvent& evt) {
  if (AdMananger::IsPlacement(evt, AdName::PellumoGame_OpenInt)) isShowSplashAd_ = false;
}

void LoginPanel::OnSkipSplashAd(const BaseEvent&) {
  SetTimeout::Clear(Action::Of(this, &LoginPanel::WaitEnterGame));
  if (loadingIndex_ == REQUEST_SERVER_TOTAL) {
    WaitEnterGame();
  } else {
    isShowSplashAd_ = false;
  }
}

void LoginPanel::WaitEnterGame() {
  // Hide first: hiding stops the offer wall's listening, which the hub then starts for itself.
  // The other way round the hub would be left deaf to the offer wall.
  Hide();
  ModuleManager::Instance().Show(ModuleType::MainPanel, {}, false);
}

}  // namespace pellumo
