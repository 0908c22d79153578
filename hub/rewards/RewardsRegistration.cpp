/*
 * Makes the reward widgets and panels known to the engine under fixed names. Templates that use
 * these components depend on the exact strings, so renaming one means changing the templates too.
 */
#include "hub/rewards/RewardsRegistration.h"

#include "core/panels/ModuleManager.h"
#include "engine/template/ComponentRegistry.h"
#include "hub/rewards/AvatarComponent.h"
#include "hub/rewards/CoinComponent.h"
#include "hub/rewards/EnergyComponent.h"
#include "hub/rewards/LanternComponent.h"
#include "hub/rewards/RewardAlertPanel.h"
#include "hub/rewards/RewardAnimationPanel.h"
#include "hub/rewards/RewardFlightTarget.h"

namespace pellumo {

void RegisterRewardsComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<RewardAlertPanel>("RewardAlertPanel");
  r.Register<RewardAnimationPanel>("RewardAnimationPanel");
  r.Register<RewardFlightTarget>("RewardFlightTarget");
  r.Register<CoinComponent>("CoinComponent");
  r.Register<EnergyComponent>("EnergyComponent");
  r.Register<LanternComponent>("LanternComponent");
  r.Register<AvatarComponent>("AvatarComponent");
  // The two panels are registered twice: above by name as template components, and here under the
  // ModuleType that ModuleManager::Show takes.
  ModuleManager::RegisterPanel<RewardAlertPanel>(ModuleType::RewardAlertPanel);
  ModuleManager::RegisterPanel<RewardAnimationPanel>(ModuleType::RewardAnimationPanel);
}

}  // namespace pellumo
