#pragma once

#include <string>

namespace pellumo {

// Where the desktop host sends the host-served advertisements ("initAdSDK", "showAd", "hideAd",
// "preloadAd"): the desktop ad service implements it. Results go back as the host's messages to
// Main (OnAdCallback, OnAdLoadSuccessCallback). Without one the host only records the calls.
class HostAds {
 public:
  virtual ~HostAds() = default;
  virtual void InitAdSDK(const std::string& userId) = 0;
  virtual void ShowAd(const std::string& adName, const std::string& adType) = 0;
  virtual void HideAd(const std::string& adName, const std::string& adType) = 0;
  virtual void PreloadAd(const std::string& adName, const std::string& adType) = 0;
};

}  // namespace pellumo
