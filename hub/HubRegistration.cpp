/*
 * Enters the hub's classes in two tables: ComponentRegistry ties a component type to a string
 * name, and ModuleManager ties a panel class to its ModuleType. The call has to come before a hub
 * template is loaded or a hub panel is shown.
 */
#include "hub/HubRegistration.h"

#include "core/panels/ModuleManager.h"
#include "engine/template/ComponentRegistry.h"
#include "hub/DailyGiftBoxComponent.h"
#include "hub/MainPanel.h"
#include "hub/mail/MailItem.h"
#include "hub/mail/MailPanel.h"
#include "hub/menu/LeftFloatPanel.h"
#include "hub/ScrollPage.h"
#include "hub/shop/ShopItem.h"
#include "hub/shop/ShopPanel.h"
#include "hub/sign/SignItem.h"
#include "hub/sign/SignPanel.h"
#include "hub/sign/SignRewardItem.h"
#include "hub/sign/SignRewardPanel.h"

namespace pellumo {

void RegisterHubComponents() {
  // Taken by reference so that the names land in the shared registry. Each string is the key its
  // type is known by there, so renaming a class must leave the string alone unless the templates
  // change with it.
  auto& r = engine::ComponentRegistry::Instance();
  // The hub.
  r.Register<DailyGiftBoxComponent>("DailyGiftBoxComponent");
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
  // The side menu and the mail.
  r.Register<LeftFloatPanel>("LeftFloatPanel");
  r.Register<MailPanel>("MailPanel");
  r.Register<MailItem>("MailItem");
  ModuleManager::RegisterPanel<LeftFloatPanel>(ModuleType::LeftFloatPanel);
  ModuleManager::RegisterPanel<MailPanel>(ModuleType::MailPanel);
}

}  // namespace pellumo
