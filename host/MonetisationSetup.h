#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/base/Result.h"

namespace pellumo {

namespace wire {
struct AdBannerConfig;
}

class DesktopHost;

// Connects advertising to the application core and to the desktop stand-ins, once, before the
// client's scene starts:
//   - reads the advertising, offer-wall and social settings from `dataDir`/settings.json into
//     MonetisationSettings::Current() (an unreadable file or a bad key is an error, and nothing
//     is connected);
//   - registers the host layer's panels with the template registry;
//   - hands the desktop host's ad methods to the desktop ad service;
//   - gives the advertising manager the desktop rewarded-video SDK and the advertising
//     configuration `adBannerConfig` (by default the server data cache of HttpManager; null
//     before the server answered);
//   - Main's start-up runs AdMananger::InitSDK; Main's host messages reach the manager;
//   - the application core's advertising seam (the player state's interstitial spacing) shows
//     through the manager;
//   - the start-up chain's offer-wall start reaches OfferWallUtil over the desktop offer wall,
//     which credits completed offers to the game server (ConnectOfferWall);
//   - Main's start-up initialises the desktop social SDK, and sharing to the social network
//     goes through it (ConnectSocial).
class MonetisationSetup {
 public:
  using AdConfigSource = std::function<const wire::AdBannerConfig*()>;

  static engine::Status InstallDesktop(DesktopHost& host, const std::filesystem::path& dataDir,
                                       AdConfigSource adBannerConfig = ServerAdConfig());
  // The advertising configuration cached by HttpManager.
  static AdConfigSource ServerAdConfig();

  // The part that needs no desktop host or files: the manager, Main's hooks and the core's seam.
  static void ConnectAdvertising(AdConfigSource adBannerConfig);
  // HttpManager's offer-wall start: gives OfferWallUtil the running engine's desktop offer wall
  // (crediting to the game server, or where the settings say) and starts it.
  static void ConnectOfferWall();
  // Main's social start-up step over the running engine's desktop social SDK, and
  // NativeCallUtil's social link share.
  static void ConnectSocial();
};

}  // namespace pellumo
