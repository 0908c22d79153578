/*
 * Registers both startup panel classes by name for templates and by ModuleType for ModuleManager,
 * which must have them before its Setup builds the class table.
 */
#include "core/startup/StartupRegistration.h"

#include "core/panels/ModuleManager.h"
#include "core/startup/LoginAlertPanel.h"
#include "core/startup/LoginPanel.h"
#include "engine/template/ComponentRegistry.h"

namespace pellumo {

void RegisterStartupComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<LoginPanel>("LoginPanel");
  r.Register<LoginAlertPanel>("LoginAlertPanel");
  ModuleManager::RegisterPanel<LoginPanel>(ModuleType::LoginPanel);
  ModuleManager::RegisterPanel<LoginAlertPanel>(ModuleType::LoginAlertPanel);
}

}  // namespace pellumo
