#pragma once

#include <functional>
#include <string_view>

namespace pellumo {

namespace wire {
struct AdBannerConfig;
}

// What the application core needs from the advertising layer, which sits above it: the
// advertising manager fills these in when it starts. Empty members mean "no advertising yet":
// nothing is shown, and the limits come from the advertising configuration's defaults.
struct AdvertisingSeam {
  // Shows an interstitial: the AdName and AdType members by name, whether to show the loading
  // cover while it loads, and whether it covers the whole screen.
  std::function<void(std::string_view adName, std::string_view adType, bool showLoading, bool fullScreen)> showAd;
  // The advertising configuration from the last answer of the server, or null before one came.
  std::function<const wire::AdBannerConfig*()> adBannerConfig;

  static AdvertisingSeam& Instance();
};

}  // namespace pellumo
