/*
 * Connects the advertising, offer-wall and social managers to the application core by filling in
 * hooks that run later. InstallDesktop puts the settings, panels and ad service in place, then
 * runs the three Connect steps. These steps do not start an SDK themselves: the start hooks look
 * up the running engine when they are called, hand its SDK to the manager and only then initialise
 * the manager. Without a running engine the hand-over is skipped but the initialisation call is
 * still made.
 */
#include "host/MonetisationSetup.h"

#include "core/hostcalls/AdvertisingSeam.h"
#include "core/boot/Debug.h"
#include "core/boot/Main.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlatformServices.h"
#include "engine/runtime/Engine.h"
#include "host/AdMananger.h"
#include "host/desktop/DesktopHost.h"
#include "host/HostRegistration.h"
#include "host/MonetisationSettings.h"
#include "host/OfferWallUtil.h"
#include "host/SocialSdk.h"
#include "host/desktop/DesktopSocialSdk.h"
#include "host/desktop/DesktopOfferWall.h"
#include "host/desktop/DesktopAdService.h"
#include "host/desktop/RewardedVideoSimulator.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

// The seam names members; a text (which differs for the teaser placements) is taken as well.
template <typename E>
std::optional<E> Member(std::string_view nameOrText) {
  // The member name is tried first, so it wins if a string matches one member's name and another's
  // text. No match in either gives an empty optional.
  if (auto byName = EnumFromName<E>(nameOrText)) return byName;
  return EnumFromText<E>(nameOrText);
}

}  // namespace

engine::Status MonetisationSetup::InstallDesktop(DesktopHost& host, const std::filesystem::path& dataDir,
                                                 AdConfigSource adBannerConfig) {
  // Loaded before anything is registered or connected, so that an error can return with no hooks
  // half installed.
  auto settings = MonetisationSettings::Load(dataDir / "settings.json");
  if (!settings) return settings.error();
  MonetisationSettings::SetCurrent(std::move(settings).value());
  RegisterHostComponents();
  host.SetAds(DesktopAdService::ForRunningEngine());
  ConnectAdvertising(std::move(adBannerConfig));
  ConnectOfferWall();
  ConnectSocial();
  return {};
}

// The returned function asks HttpManager on every call, so a configuration that arrives after
// installation is picked up without reconnecting.
MonetisationSetup::AdConfigSource MonetisationSetup::ServerAdConfig() {
  return []() -> const wire::AdBannerConfig* { return HttpManager::Instance().AdBannerConfig(); };
}

void MonetisationSetup::ConnectAdvertising(AdConfigSource adBannerConfig) {
  // Passed as a copy because the same source is moved into the seam further down; moving it here
  // would leave the seam with an unspecified function.
  AdMananger::Instance().SetAdBannerConfigSource(adBannerConfig);
  Main::Hooks& hooks = Main::hooks();
  hooks.initAdSdk = [] {
    AdMananger& ads = AdMananger::Instance();
    // The SDK belongs to the running engine; the scene's first frame is where it first exists.
    if (engine::Engine* engine = engine::Engine::TryGet()) ads.SetRewardedSdk(&engine->System<RewardedVideoSimulator>());
    ads.InitSDK();
  };
  hooks.onAdCallback = [](const std::string& adName, int result) { AdMananger::Instance().OnAdCallback(adName, result); };
  hooks.onAdLoadSuccess = [](const std::string& adName) { AdMananger::Instance().OnAdLoadSuccessCallback(adName); };

  AdvertisingSeam& seam = AdvertisingSeam::Instance();
  seam.adBannerConfig = std::move(adBannerConfig);
  seam.showAd = [](std::string_view adName, std::string_view adType, bool showLoading, bool fullScreen) {
    // Both strings must resolve. If either is unknown, the request is logged and dropped before it
    // reaches the manager.
    auto name = Member<AdName>(adName);
    auto type = Member<AdType>(adType);
    if (!name || !type) {
      Debug::LogError("MonetisationSetup>>>>>> no placement " + std::string(adName) + " / " + std::string(adType));
      return;
    }
    AdMananger::Instance().ShowAd(*name, *type, showLoading, fullScreen);
  };
}

}  // namespace pellumo

namespace pellumo {

void MonetisationSetup::ConnectOfferWall() {
  HttpManager::hooks().initOfferWall = [](const std::string& uid) {
    OfferWallUtil& util = OfferWallUtil::Instance();
    if (engine::Engine* engine = engine::Engine::TryGet()) {
      auto& wall = engine->System<DesktopOfferWall>();
      // Resolved when the wall starts, not when the hook is installed, so it uses the settings,
      // data directory and server address of that moment.
      auto postback = OfferWallPostback::Resolve(MonetisationSettings::Current().offerWall,
                                                 PlatformServices::Get().DataDir(), HttpManager::BaseUrl(false));
      if (postback) {
        wall.SetPostback(postback.value());
      } else {
        Debug::LogWarning("MonetisationSetup>>>>>> " + postback.error().message);
        // A failed resolution does not stop the start: the wall gets no postback, only the reason,
        // and Init still runs.
        wall.SetPostback(std::nullopt, postback.error().message);
      }
      // Setting the same SDK again would only register the callbacks anew while the manager is
      // listening.
      if (util.sdk() != &wall) util.SetSdk(&wall);
    }
    util.Init(uid);
  };
}

void MonetisationSetup::ConnectSocial() {
  Main::hooks().initSocialSdk = [] {
    SocialSdk& social = SocialSdk::Instance();
    if (engine::Engine* engine = engine::Engine::TryGet()) social.SetSdk(&engine->System<DesktopSocialSdk>());
    social.InitSDK();
  };
  // The lambda looks up SocialSdk at each share and passes the completion callback on, so the
  // result goes straight back to whoever asked for the share.
  NativeCallUtil::Instance().SetFacebookShare(
      [](const std::string& url, const std::string& title, std::function<void(bool)> done) {
        SocialSdk::Instance().ShareLink(url, title, std::move(done));
      });
}

}  // namespace pellumo
