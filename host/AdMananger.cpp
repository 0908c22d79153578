/*
 * Sends ad requests to the rewarded-ad SDK or to the native side, and turns their answers into
 * game events and usage reports. ShowAd opens a wait, with music stopped and perhaps a loading
 * panel for full-screen ads; OnAdCallback or OnAdLoadTimeout closes it. SDK notices carry no
 * placement, so they are credited to rewardAdName_, the last one requested. After a video is
 * hidden the next one is loaded ahead of need.
 */
#include "host/AdMananger.h"

#include "core/util/CommonUtil.h"
#include "core/boot/Debug.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlayerStateManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/boot/SetTimeout.h"
#include "core/boot/SingletonInstance.h"
#include "core/util/SoundManager.h"
#include "host/MonetisationSettings.h"
#include "protocol/wire/AdBannerConfig.h"

namespace pellumo {

namespace {

std::string Text(AdName name) { return CommonUtil::ToDescription(name); }

}  // namespace

AdMananger& AdMananger::Instance() { return SingletonInstance<AdMananger>::Instance(); }

const wire::AdBannerConfig& AdMananger::Config() const {
  // Stands in when there is no source or the source returns null, so callers always get a valid
  // reference.
  static const wire::AdBannerConfig defaults;
  if (configSource_) {
    if (const wire::AdBannerConfig* config = configSource_()) return *config;
  }
  return defaults;
}

bool AdMananger::IsPlacement(const BaseEvent& evt, AdName placement) {
  const std::string* text = evt.Get<std::string>();
  // An event without a string payload matches no placement.
  return text && *text == CommonUtil::ToDescription(placement);
}

void AdMananger::InitSDK() {
  const MonetisationSettings& settings = MonetisationSettings::Current();
  mediationSdkKey_ = settings.mediationSdkKey;
  rewardedAdUnitId_ = settings.rewardedAdUnitId;
  if (sdk_) {
    // The handler is set before initialisation starts, so the SDK's notice finds it in place.
    sdk_->SetInitializedHandler([this] { OnSdkInitialized(); });
    sdk_->SetSdkKey(mediationSdkKey_);
    sdk_->InitializeSdk();
  }
  NativeCallUtil::Instance().InitAdSDK(std::to_string(PlayerStateManager::Instance().UserId()));
}

void AdMananger::OnSdkInitialized() {
  IRewardedAdSdk::RewardedCallbacks callbacks;
  callbacks.onLoaded = [this] { OnRewardedAdLoaded(); };
  callbacks.onLoadFailed = [this](int code) { OnRewardedAdLoadFailed(code); };
  callbacks.onDisplayFailed = [this](int code) { OnRewardedAdDisplayFailed(code); };
  callbacks.onDisplayed = [this] { OnRewardedAdDisplayed(); };
  callbacks.onClicked = [this] { OnRewardedAdClicked(); };
  callbacks.onHidden = [this] { OnRewardedAdHidden(); };
  callbacks.onRewardReceived = [this] { OnRewardedAdReceivedReward(); };
  sdk_->SetRewardedCallbacks(std::move(callbacks));
  // The first load happens before any ShowAd, yet its reports need a placement name.
  rewardAdName_ = AdName::PellumoGame_SignReward;
  LoadRewardedAd();
}

void AdMananger::LoadRewardedAd() {
  // Marks a load whose failure is reported and may end a waiting request; ReLoadRewardedAd sets
  // the flag so that its failures do neither.
  isReloadReward_ = false;
  Report(AttrType::request, rewardAdName_, false);
  if (sdk_) sdk_->LoadRewardedAd(rewardedAdUnitId_);
}

void AdMananger::ReLoadRewardedAd() {
  isReloadReward_ = true;
  if (sdk_) sdk_->LoadRewardedAd(rewardedAdUnitId_);
}

void AdMananger::ShowAd(AdName adName, AdType adType, bool isShowLoading, bool isFullScreen) {
  // A closed gate ends the request with no event, report or change of state.
  if (!AdTypeGateOpen(adType, Config())) return;
  adType_ = adType;
  bool readyShown = false;
  if (adType == AdType::reward) {
    rewardAdName_ = adName;
    rewardWaiting_ = true;
    const int count = rewardLoadFailCount_;
    const int limit = Config().reward_load_fail;
    // 0 never divides; -1 divides every count.
    const bool fallBack = count > 0 && limit != 0 && count % limit == 0;
    if (!fallBack) {
      if (sdk_ && sdk_->IsRewardedAdReady(rewardedAdUnitId_)) {
        sdk_->ShowRewardedAd(rewardedAdUnitId_);
        readyShown = true;
        shownFromCache_ = true;
      } else {
        shownFromCache_ = false;
        ReLoadRewardedAd();
      }
      // Bounds the wait whether an ad was shown or only a load was started. OnRewardedAdDisplayed
      // and OnAdCallback cancel it.
      SetTimeout::Start(Action::Of(this, &AdMananger::OnAdLoadTimeout), kRewardTimeoutSeconds, true);
    } else {
      // Starting the count again sends the next rewarded request back to the SDK.
      rewardLoadFailCount_ = 0;
      NativeCallUtil::Instance().ShowAd(Text(adName), CommonUtil::ToDescription(AdType::supply_int));
    }
  } else {
    NativeCallUtil::Instance().ShowAd(Text(adName), CommonUtil::ToDescription(adType));
  }
  if (isFullScreen) {
    // OnAdCallback compares this name to tell the awaited ad from others, such as a banner
    // answering in the meantime.
    waitingAd_ = Text(adName);
    if (isShowLoading) ModuleManager::Instance().Show(ModuleType::LoadingPanel, true);
    SoundManager::Instance().StopMusic();
  }
  Report(AttrType::request, adName, readyShown);
}

void AdMananger::HideAd(AdName adName, AdType adType) {
  NativeCallUtil::Instance().HideAd(Text(adName), CommonUtil::ToDescription(adType));
  DispatchEvent(EventType::HIDE_BANNER, adName);
}

void AdMananger::PreloadAd(AdName adName, AdType adType) {
  NativeCallUtil::Instance().PreloadAd(Text(adName), CommonUtil::ToDescription(adType));
}

// Ends a rewarded request as failed. It runs from the timer and also directly from OnAdCallback,
// and each run adds one to the count that ShowAd checks for its fallback.
void AdMananger::OnAdLoadTimeout() {
  rewardLoadFailCount_ += 1;
  rewardWaiting_ = false;
  waitingAd_.reset();
  SoundManager::Instance().PlayMusic();
  ModuleManager::Instance().Hide(ModuleType::LoadingPanel);
  PopMessageUtil::Instance().ShowSimpleItem(kNotReadyToast, POPTYPE::normal, 1.5f);
  DispatchEvent(EventType::AD_DISPLAY_FAIL, Text(rewardAdName_));
}

void AdMananger::OnAdCallback(const std::string& adName, int result) {
  Debug::Log("OnAdCallback>>>>>> adName:" + adName + " result:" + std::to_string(result));
  // A message about another placement while a full-screen ad is awaited leaves the wait alone.
  const bool otherPlacement = waitingAd_ && *waitingAd_ != adName;
  if (!otherPlacement) {
    // Cancelled first, so the timer cannot fail a request that has already been answered.
    SetTimeout::Clear(Action::Of(this, &AdMananger::OnAdLoadTimeout));
    SoundManager::Instance().PlayMusic();
    ModuleManager::Instance().Hide(ModuleType::LoadingPanel);
    waitingAd_.reset();
    const bool rewardedOutcome = adType_ == AdType::reward && adName == Text(rewardAdName_);
    if (result == 0 && rewardedOutcome) {
      OnAdLoadTimeout();
      // OnAdLoadTimeout has already dispatched the failure event; going on would send it twice.
      return;
    }
    if (rewardedOutcome) rewardWaiting_ = false;
  }
  DispatchEvent(result != 0 ? EventType::AD_DISPLAY_SUCCESS : EventType::AD_DISPLAY_FAIL, adName);
}

// Only passes the news on; a running wait is not touched.
void AdMananger::OnAdLoadSuccessCallback(const std::string& adName) {
  Debug::Log("OnAdLoadSuccessCallback>>>>>> adName:" + adName);
  DispatchEvent(EventType::AD_SUCCESS_CALLBACK, adName);
}

void AdMananger::Report(AttrType attr, AdName adName, bool way) {
  NativeCallUtil::Instance().ReportEvent(Category::AdModule, EventName::ga_ad, ReportEventType::ad, attr, adName, way,
                                         MonetisationSettings::Current().adPlatform);
}

// ---- The SDK's rewarded-ad notices ----

void AdMananger::OnRewardedAdLoaded() { Report(AttrType::fill, rewardAdName_, false); }

void AdMananger::OnRewardedAdLoadFailed(int errorCode) {
  Debug::Log("OnRewardedAdLoadFailedEvent>>>>>> errorCode:" + std::to_string(errorCode));
  if (!isReloadReward_) {
    // A load the game made by itself (at start-up, after a video) fails with nobody waiting
    // for an ad: only a waiting request hears of it.
    if (rewardWaiting_) OnAdCallback(Text(rewardAdName_), 0);
    Report(AttrType::fail, rewardAdName_, false);
  }
  // Each failure schedules another try, so loading repeats at this interval until one succeeds.
  // These tries go through ReLoadRewardedAd, so their failures are not reported.
  SetTimeout::Start(Action::Of(this, &AdMananger::ReLoadRewardedAd), kReloadDelaySeconds, true);
}

void AdMananger::OnRewardedAdDisplayFailed(int errorCode) {
  // The waiting request ends by its time-out.
  Debug::Log("OnRewardedAdFailedToDisplayEvent>>>>>> errorCode:" + std::to_string(errorCode));
  if (!isReloadReward_) Report(AttrType::fail, rewardAdName_, false);
}

void AdMananger::OnRewardedAdDisplayed() {
  // The video may run longer than the time-out, which would otherwise report a failure while it
  // plays. The wait itself lasts until the ad is hidden.
  SetTimeout::Clear(Action::Of(this, &AdMananger::OnAdLoadTimeout));
  Report(AttrType::impression, rewardAdName_, shownFromCache_);
  Report(AttrType::show, rewardAdName_, shownFromCache_);
}

void AdMananger::OnRewardedAdClicked() { Report(AttrType::click, rewardAdName_, shownFromCache_); }

void AdMananger::OnRewardedAdHidden() {
  // Closing the video early grants the reward all the same.
  OnAdCallback(Text(rewardAdName_), 1);
  Report(AttrType::close, rewardAdName_, shownFromCache_);
  // Fetches the next video now so that a later ShowAd can find one ready.
  LoadRewardedAd();
}

// Only reports; the success event is dispatched from OnRewardedAdHidden.
void AdMananger::OnRewardedAdReceivedReward() { Report(AttrType::finish, rewardAdName_, shownFromCache_); }

}  // namespace pellumo
