#include "host/HostRegistration.h"

#include "engine/template/ComponentRegistry.h"
#include "host/desktop/CardAdPanel.h"
#include "host/desktop/InterstitialAdPanel.h"
#include "host/desktop/OfferWallPanel.h"
#include "host/desktop/RewardedVideoPanel.h"

namespace pellumo {

void RegisterHostComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<InterstitialAdPanel>("InterstitialAdPanel");
  r.Register<CardAdPanel>("CardAdPanel");
  r.Register<RewardedVideoPanel>("RewardedVideoPanel");
  r.Register<OfferWallPanel>("OfferWallPanel");
}

}  // namespace pellumo
