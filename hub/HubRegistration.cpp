#include "hub/HubRegistration.h"

#include "core/ModuleManager.h"
#include "engine/template/ComponentRegistry.h"
#include "hub/AvatarComponent.h"
#include "hub/CoinComponent.h"
#include "hub/DailyGiftBoxComponent.h"
#include "hub/MainPanel.h"
#include "hub/RewardAlertPanel.h"
#include "hub/RewardAnimationPanel.h"
#include "hub/RewardFlightTarget.h"
#include "hub/ScrollPage.h"
#include "hub/ShopItem.h"
#include "hub/ShopPanel.h"
#include "hub/sign/SignItem.h"
#include "hub/sign/SignPanel.h"
#include "hub/sign/SignRewardItem.h"
#include "hub/sign/SignRewardPanel.h"

namespace pellumo {

void RegisterHubComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  // Reward feedback and currency widgets.
  r.Register<RewardAlertPanel>("RewardAlertPanel");
  r.Register<RewardAnimationPanel>("RewardAnimationPanel");
  r.Register<RewardFlightTarget>("RewardFlightTarget");
  r.Register<CoinComponent>("CoinComponent");
  r.Register<AvatarComponent>("AvatarComponent");
  r.Register<DailyGiftBoxComponent>("DailyGiftBoxComponent");
  ModuleManager::RegisterPanel<RewardAlertPanel>(ModuleType::RewardAlertPanel);
  ModuleManager::RegisterPanel<RewardAnimationPanel>(ModuleType::RewardAnimationPanel);
  // The hub.
  r.Register<MainPanel>("MainPanel");
  r.Register<ScrollPage>("ScrollPage");
  ModuleManager::RegisterPanel<MainPanel>(ModuleType::MainPanel);
  // Shop.
  r.Register<ShopPanel>("ShopPanel");
  r.Register<ShopItem>("ShopItem");
  ModuleManager::RegisterPanel<ShopPanel>(ModuleType::ShopPanel);
  // Daily sign-in.
  r.Register<SignItem>("SignItem");
  r.Register<SignRewardItem>("SignRewardItem");
  ModuleManager::RegisterPanel<SignPanel>(ModuleType::SignPanel);
  ModuleManager::RegisterPanel<SignRewardPanel>(ModuleType::SignRewardPanel);
}

}  // namespace pellumo
