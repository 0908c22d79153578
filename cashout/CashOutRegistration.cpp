/*
 * Makes the withdrawal classes known in two places: ComponentRegistry under their string names,
 * and ModuleManager under the ModuleType values that Show calls use.
 */
#include "cashout/CashOutRegistration.h"

#include "cashout/CashItem.h"
#include "cashout/CashOutConfirmPanel.h"
#include "cashout/CashOutPanel.h"
#include "cashout/CashOutSuccessPanel.h"
#include "core/panels/ModuleManager.h"
#include "engine/template/ComponentRegistry.h"

namespace pellumo {

void RegisterCashOutComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<CashItem>("CashItem");
  r.Register<CashOutPanel>("CashOutPanel");
  r.Register<CashOutConfirmPanel>("CashOutConfirmPanel");
  r.Register<CashOutSuccessPanel>("CashOutSuccessPanel");
  // CashItem is not registered here: it is a slot inside CashOutPanel, not a panel opened by type.
  ModuleManager::RegisterPanel<CashOutPanel>(ModuleType::CashOutPanel);
  ModuleManager::RegisterPanel<CashOutConfirmPanel>(ModuleType::CashOutConfirmPanel);
  ModuleManager::RegisterPanel<CashOutSuccessPanel>(ModuleType::CashOutSuccessPanel);
}

}  // namespace pellumo
