#pragma once

#include <array>
#include <functional>
#include <string>

#include "host/ISocialSdk.h"

namespace pellumo {

// The game's door to the social SDK: the start-up step and the SDK the login and share screens
// use (`sdk()`; null until one is installed).
class SocialSdk {
 public:
  static constexpr std::array<const char*, 2> kReadPermissions{"public_profile", "email"};
  static constexpr const char* kProfileQuery = "me?fields=id,name,picture,email";
  static constexpr const char* kInitFailedAlert = "Failed to Initialize the Facebook SDK";

  static SocialSdk& Instance();

  void SetSdk(ISocialSdk* sdk) { sdk_ = sdk; }
  ISocialSdk* sdk() const { return sdk_; }

  // Start-up: an initialised SDK is told the app is active; otherwise it is initialised, and
  // when that completes it is told the app is active, or the alert kInitFailedAlert shows.
  // While the SDK's screens cover the game the game's time scale is 0, and 1 again after.
  void InitSDK();

  // Shares `url` with `title`; `done` hears whether it was shared (false without an SDK).
  void ShareLink(const std::string& url, const std::string& title, std::function<void(bool shared)> done);

 private:
  void OnInitComplete();
  static void OnHideGame(bool isGameShown);

  ISocialSdk* sdk_ = nullptr;
};

}  // namespace pellumo
