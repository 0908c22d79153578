/*
 * Enters six panel and dialog classes into the engine's shared component registry, each under a
 * text equal to its class name. MonetisationSetup::InstallDesktop calls this after the settings
 * are loaded and before the ad service is attached to the host.
 */
#include "host/HostRegistration.h"

#include "engine/template/ComponentRegistry.h"
#include "host/desktop/CardAdPanel.h"
#include "host/desktop/InterstitialAdPanel.h"
#include "host/desktop/OfferWallPanel.h"
#include "host/desktop/RewardedVideoPanel.h"
#include "host/desktop/SocialLoginDialog.h"
#include "host/desktop/SocialShareDialog.h"

namespace pellumo {

void RegisterHostComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<InterstitialAdPanel>("InterstitialAdPanel");
  r.Register<CardAdPanel>("CardAdPanel");
  r.Register<RewardedVideoPanel>("RewardedVideoPanel");
  r.Register<OfferWallPanel>("OfferWallPanel");
  r.Register<SocialLoginDialog>("SocialLoginDialog");
  r.Register<SocialShareDialog>("SocialShareDialog");
}

}  // namespace pellumo
