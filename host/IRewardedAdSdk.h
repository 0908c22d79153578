#pragma once

#include <functional>
#include <string>

namespace pellumo {

// The ad-mediation SDK that serves rewarded videos inside the game. Every callback is delivered
// on the main thread, from the frame loop, never from inside the call that caused it.
class IRewardedAdSdk {
 public:
  // Error codes the desktop SDK reports; a real SDK has codes of its own.
  static constexpr int kErrorNoFill = 204;
  static constexpr int kErrorNetwork = -1000;
  static constexpr int kErrorNotReady = -24;
  static constexpr int kErrorDisplay = -23;

  // The seven rewarded-ad notices.
  struct RewardedCallbacks {
    std::function<void()> onLoaded;
    std::function<void(int errorCode)> onLoadFailed;
    std::function<void(int errorCode)> onDisplayFailed;
    std::function<void()> onDisplayed;
    std::function<void()> onClicked;
    std::function<void()> onHidden;          // the viewer closed the video, watched or not
    std::function<void()> onRewardReceived;  // the viewer watched it to the end
  };

  virtual ~IRewardedAdSdk() = default;

  virtual void SetInitializedHandler(std::function<void()> handler) = 0;
  // The SDK key is a secret of the build: implementations never log it.
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;

  virtual void SetRewardedCallbacks(RewardedCallbacks callbacks) = 0;
  // Starts loading an ad for the unit; a load already under way is replaced.
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  // Shows the loaded ad (it is used up by the show); without one, reports a display failure.
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
};

}  // namespace pellumo
