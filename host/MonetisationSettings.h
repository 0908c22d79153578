#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/Result.h"

namespace pellumo {

// The desktop rewarded-video SDK's behaviour. Times are real seconds (an SDK does not follow the
// game's time scale).
struct RewardedSimulatorSettings {
  float initSeconds = 0.5f;       // from Initialize to the initialised notice
  float loadSeconds = 2.0f;       // from a load request to its answer
  float fillRate = 1.0f;          // share of loads that get an ad, 0..1; the rest fail with "no fill"
  float displayFailRate = 0.0f;   // share of shows that fail to display, 0..1
  float videoSeconds = 15.0f;     // length of a video; the reward is earned at its end
  // Seconds of play after which the viewer closes the player by itself; below 0 the player waits
  // for its close button (a person at the desktop). Headless runs set it.
  float autoCloseSeconds = -1.0f;
};

// The desktop host's own ads (splash, interstitials, cards).
struct HostAdSettings {
  float loadSeconds = 0.6f;       // from "showAd" to the ad on screen (0 when it was preloaded)
  float fillRate = 1.0f;          // share of requests that get an ad, 0..1
  int countdownSeconds = 5;       // a full-screen ad's close button appears after this many seconds
  // A splash or interstitial closes by itself this many seconds after its close button appeared;
  // below 0 it waits for the close button.
  float autoCloseSeconds = -1.0f;
};

// The offer wall: the provider's credentials and where its desktop stand-in posts completions.
struct OfferWallSettings {
  std::string appId;           // the provider's application id (six digits)
  std::string securityToken;   // the provider's security token (32 hexadecimal characters); secret
  // Base URL of the server that receives the provider's postbacks; empty: the game server.
  std::string postbackUrl;
  // 64 hexadecimal characters signing the postbacks; empty: the embedded server's key file. Secret.
  std::string postbackSecret;
};

// Advertising, offer-wall and social-login settings of the build or installation. They sit in
// the client's "settings.json" beside the application settings, under "advertising",
// "offer_wall" and "social" (docs/monetisation.md lists every key). Keys and tokens are
// secrets: never logged, never written back.
struct MonetisationSettings {
  std::string mediationSdkKey;    // the rewarded-video SDK key; secret
  std::string rewardedAdUnitId;   // the rewarded ad unit (16 hexadecimal characters)
  std::string adPlatform = "desktop";  // the SDK's platform tag in the analytics reports
  RewardedSimulatorSettings rewardedSimulator;
  HostAdSettings hostAds;
  OfferWallSettings offerWall;
  std::string socialAppId;        // the social SDK's application id

  // The settings in a parsed settings file; missing keys keep their defaults, a key of the wrong
  // type or range is an error naming `origin` and the key.
  static engine::Result<MonetisationSettings> Parse(const nlohmann::json& root, const std::string& origin);
  // The settings in `file`; defaults when it does not exist. A file holding secrets that others
  // may read is narrowed to owner-only (0600).
  static engine::Result<MonetisationSettings> Load(const std::filesystem::path& file);

  bool HasSecrets() const;

  static const MonetisationSettings& Current();
  static void SetCurrent(MonetisationSettings settings);
};

}  // namespace pellumo
