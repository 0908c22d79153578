#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/bus/EventDispatcher.h"
#include "host/IRewardedAdSdk.h"

namespace pellumo {

namespace wire {
struct AdBannerConfig;
}

// The one door to advertising. Screens ask it to show, hide or preload a placement (AdName) in
// a format (AdType); rewarded videos come from the mediation SDK inside the game, every other
// format from the host application. It applies the configuration's switches, counts failed
// rewarded requests and falls back to a host interstitial ("supply_int") after
// `reward_load_fail` of them, covers the screen while a full-screen ad loads, stops the music
// meanwhile, reports every step to analytics (AdModule / ga_ad / ad), and announces outcomes on
// itself, with the placement's text as payload:
//   AD_DISPLAY_SUCCESS  the ad was shown (for a rewarded placement: grant the reward);
//   AD_DISPLAY_FAIL     it was not ("Advertising is not ready yet!" has been shown for rewards);
//   AD_SUCCESS_CALLBACK the host loaded an ad;
//   HIDE_BANNER         a card was hidden (payload: the AdName).
// Every screen hears every outcome and compares the payload with its own placement's text.
//
// Only one full-screen ad is waited for at a time: a new request replaces the one waited for.
// While one is waited for, a host message about another placement (a card's answer, a late
// answer of an earlier ad) is announced but does not end the wait: it neither removes the
// cover, restarts the music nor cancels the rewarded time-out.
//
// Main thread only. The SDK and the configuration source are set once at start-up.
class AdMananger : public EventDispatcher {
 public:
  static constexpr float kRewardTimeoutSeconds = 10.0f;
  static constexpr float kReloadDelaySeconds = 3.0f;
  static constexpr const char* kNotReadyToast = "Advertising is not ready yet!";

  static AdMananger& Instance();

  // True when `evt`, an advertising outcome of this dispatcher (AD_DISPLAY_SUCCESS,
  // AD_DISPLAY_FAIL, AD_SUCCESS_CALLBACK), is about `placement`: its payload is the placement's
  // text. The one check every rewarded flow makes before it acts on an outcome.
  static bool IsPlacement(const BaseEvent& evt, AdName placement);

  // The rewarded-video SDK (not owned; it outlives the manager's use of it).
  void SetRewardedSdk(IRewardedAdSdk* sdk) { sdk_ = sdk; }
  // Where the advertising configuration comes from (the server data cache); without one, or
  // while it answers null, the configuration's defaults apply.
  void SetAdBannerConfigSource(std::function<const wire::AdBannerConfig*()> source) { configSource_ = std::move(source); }

  // Start-up: starts the SDK with its key and the host's ad service with the user id.
  void InitSDK();
  // Requests an ad. Rewarded placements are requested with (reward, true, true); interstitials
  // with (false, true), except game_level_int and teaser_int with (true, true); cards with
  // (false, false). A format whose switch is off does nothing at all.
  void ShowAd(AdName adName, AdType adType, bool isShowLoading, bool isFullScreen);
  void HideAd(AdName adName, AdType adType);
  void PreloadAd(AdName adName, AdType adType);

  // Host messages (through Main) and, for rewarded videos, the SDK's notices.
  void OnAdCallback(const std::string& adName, int result);
  void OnAdLoadSuccessCallback(const std::string& adName);

  // ---- State ----
  const std::string& MediationSdkKey() const { return mediationSdkKey_; }
  const std::string& RewardedAdUnitId() const { return rewardedAdUnitId_; }
  AdName rewardAdName() const { return rewardAdName_; }
  AdType adType() const { return adType_; }
  bool isReloadReward() const { return isReloadReward_; }
  int rewardLoadFailCount() const { return rewardLoadFailCount_; }
  // The text of the full-screen placement whose outcome is awaited, if any.
  const std::optional<std::string>& waitingAd() const { return waitingAd_; }

 private:
  const wire::AdBannerConfig& Config() const;
  void OnSdkInitialized();
  void LoadRewardedAd();
  void ReLoadRewardedAd();
  void OnAdLoadTimeout();
  void Report(AttrType attr, AdName adName, bool way);

  // The SDK's rewarded-ad notices.
  void OnRewardedAdLoaded();
  void OnRewardedAdLoadFailed(int errorCode);
  void OnRewardedAdDisplayFailed(int errorCode);
  void OnRewardedAdDisplayed();
  void OnRewardedAdClicked();
  void OnRewardedAdHidden();
  void OnRewardedAdReceivedReward();

  IRewardedAdSdk* sdk_ = nullptr;
  std::function<const wire::AdBannerConfig*()> configSource_;
  std::string mediationSdkKey_;
  std::string rewardedAdUnitId_;
  AdName rewardAdName_ = AdName::PellumoGame_SignReward;
  AdType adType_ = AdType::open_int;
  bool isReloadReward_ = false;
  int rewardLoadFailCount_ = 0;
  bool rewardWaiting_ = false;            // a rewarded request waits for its outcome
  bool shownFromCache_ = false;           // the video on screen was ready when requested (the reports' way)
  std::optional<std::string> waitingAd_;  // the full-screen placement waited for
};

}  // namespace pellumo
