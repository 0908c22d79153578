#include "modes/ModesRegistration.h"

#include "core/panels/ModuleManager.h"
#include "engine/template/ComponentRegistry.h"
#include "modes/quiz/ChoiceItem.h"
#include "modes/quiz/EnergyAlertPanel.h"
#include "modes/quiz/LanternAlertPanel.h"
#include "modes/quiz/LanternHelpPanel.h"
#include "modes/quiz/QuizPanelV_1_1_1.h"
#include "modes/quiz/QuizResultPanelV_1_1_1.h"
#include "modes/quiz/RebornPanel.h"
#include "modes/slot/GiftComponent.h"
#include "modes/slot/ReceiveSlotRewardAlertPanel.h"
#include "modes/slot/SlotPanel.h"
#include "modes/slot/SlotRotateComponent.h"
#include "modes/teaser/TeaserRegistration.h"

namespace pellumo {

void RegisterModesComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<ChoiceItem>("ChoiceItem");
  r.Register<SlotRotateComponent>("SlotRotateComponent");
  r.Register<GiftComponent>("GiftComponent");

  // Quiz panels (their templates are UI/<ModuleType name>).
  ModuleManager::RegisterPanel<QuizPanelV_1_1_1>(ModuleType::QuizPanelV_1_1_1);
  ModuleManager::RegisterPanel<QuizResultPanelV_1_1_1>(ModuleType::QuizResultPanelV_1_1_1);
  ModuleManager::RegisterPanel<RebornPanel>(ModuleType::RebornPanel);
  ModuleManager::RegisterPanel<LanternAlertPanel>(ModuleType::LanternAlertPanel);
  ModuleManager::RegisterPanel<EnergyAlertPanel>(ModuleType::EnergyAlertPanel);
  ModuleManager::RegisterPanel<LanternHelpPanel>(ModuleType::LanternHelpPanel);

  // Slot machine panels.
  ModuleManager::RegisterPanel<SlotPanel>(ModuleType::SlotPanel);
  ModuleManager::RegisterPanel<ReceiveSlotRewardAlertPanel>(ModuleType::ReceiveSlotRewardAlertPanel);

  // Teaser puzzles: panels, pieces, building blocks and level scripts.
  RegisterTeaserComponents();
}

}  // namespace pellumo
