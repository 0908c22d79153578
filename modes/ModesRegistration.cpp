/*
 * Fills the lookup tables for the quiz, slot, battle, teaser and dollar draw modes. Components go
 * into the ComponentRegistry under a string name, panels into the ModuleManager under a
 * ModuleType, and the teaser entries are left to RegisterTeaserComponents. It has to run before
 * any of these classes is looked up by name or type.
 */
#include "modes/ModesRegistration.h"

#include "core/panels/ModuleManager.h"
#include "engine/template/ComponentRegistry.h"
#include "modes/battle/BattleChooseGoldScenePanel.h"
#include "modes/battle/BattleExitConfirmPanel.h"
#include "modes/battle/BattleMatchPanel.h"
#include "modes/battle/BattlePanel.h"
#include "modes/battle/BattleReadyPanel.h"
#include "modes/battle/BattleReadyPlayerComponent.h"
#include "modes/battle/BattleResultPanel.h"
#include "modes/battle/BattleStartPanel.h"
#include "modes/battle/DanComponent.h"
#include "modes/battle/PkHelpPanel.h"
#include "modes/battle/RankItem.h"
#include "modes/battle/RankPanel.h"
#include "modes/draw/DollarWinBetPanel.h"
#include "modes/draw/DollarWinBetSuccessPanel.h"
#include "modes/draw/DollarWinCashOutConfirmPanel.h"
#include "modes/draw/DollarWinCoinNotEnoughPanel.h"
#include "modes/draw/DollarWinDetailPanel.h"
#include "modes/draw/DollarWinItem.h"
#include "modes/draw/DollarWinPanel.h"
#include "modes/draw/DollarWinnerItem.h"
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
  // Bound by reference, so the entries go into the shared registry and not into a copy.
  auto& r = engine::ComponentRegistry::Instance();
  // The string is the lookup key and does not follow the class: renaming the class in code leaves
  // the key as it was, and changing the key breaks lookups by the old name. These two widgets
  // belong to modes/slot, as do the slot panels registered further down.
  r.Register<SlotRotateComponent>("SlotRotateComponent");
  r.Register<GiftComponent>("GiftComponent");

  // Quiz panels (their templates are UI/<ModuleType name>).
  ModuleManager::RegisterPanel<QuizPanelV_1_1_1>(ModuleType::QuizPanelV_1_1_1);
  // The class and its ModuleType are given separately, so a new or renamed panel needs both kept
  // in step. The call is static and needs no ModuleManager object here.
  ModuleManager::RegisterPanel<QuizResultPanelV_1_1_1>(ModuleType::QuizResultPanelV_1_1_1);
  ModuleManager::RegisterPanel<RebornPanel>(ModuleType::RebornPanel);
  ModuleManager::RegisterPanel<LanternAlertPanel>(ModuleType::LanternAlertPanel);
  ModuleManager::RegisterPanel<EnergyAlertPanel>(ModuleType::EnergyAlertPanel);
  ModuleManager::RegisterPanel<LanternHelpPanel>(ModuleType::LanternHelpPanel);

  // Slot machine panels.
  ModuleManager::RegisterPanel<SlotPanel>(ModuleType::SlotPanel);
  ModuleManager::RegisterPanel<ReceiveSlotRewardAlertPanel>(ModuleType::ReceiveSlotRewardAlertPanel);

  // Battle panels and widgets.
  r.Register<DanComponent>("DanComponent");
  r.Register<BattleReadyPlayerComponent>("BattleReadyPlayerComponent");
  r.Register<RankItem>("RankItem");
  ModuleManager::RegisterPanel<BattleStartPanel>(ModuleType::BattleStartPanel);
  // The ModuleType name also gives the template path, here UI/BattleChooseGoldScenePanel.
  ModuleManager::RegisterPanel<BattleChooseGoldScenePanel>(ModuleType::BattleChooseGoldScenePanel);
  ModuleManager::RegisterPanel<BattleMatchPanel>(ModuleType::BattleMatchPanel);
  ModuleManager::RegisterPanel<BattleReadyPanel>(ModuleType::BattleReadyPanel);
  ModuleManager::RegisterPanel<BattlePanel>(ModuleType::BattlePanel);
  ModuleManager::RegisterPanel<BattleResultPanel>(ModuleType::BattleResultPanel);
  ModuleManager::RegisterPanel<BattleExitConfirmPanel>(ModuleType::BattleExitConfirmPanel);
  ModuleManager::RegisterPanel<PkHelpPanel>(ModuleType::PkHelpPanel);
  ModuleManager::RegisterPanel<RankPanel>(ModuleType::RankPanel);

  // Teaser puzzles: panels, pieces, building blocks and level scripts.
  RegisterTeaserComponents();
  // Dollar draw panels and their list entries.
  r.Register<DollarWinItem>("DollarWinItem");
  r.Register<DollarWinnerItem>("DollarWinnerItem");
  // This class is entered twice: here by name as a component, and below under its ModuleType as a
  // panel. The two entries serve different lookups, so removing one does not leave the other to
  // cover for it.
  r.Register<DollarWinDetailPanel>("DollarWinDetailPanel");
  ModuleManager::RegisterPanel<DollarWinPanel>(ModuleType::DollarWinPanel);
  ModuleManager::RegisterPanel<DollarWinDetailPanel>(ModuleType::DollarWinDetailPanel);
  ModuleManager::RegisterPanel<DollarWinBetPanel>(ModuleType::DollarWinBetPanel);
  ModuleManager::RegisterPanel<DollarWinBetSuccessPanel>(ModuleType::DollarWinBetSuccessPanel);
  ModuleManager::RegisterPanel<DollarWinCoinNotEnoughPanel>(ModuleType::DollarWinCoinNotEnoughPanel);
  ModuleManager::RegisterPanel<DollarWinCashOutConfirmPanel>(ModuleType::DollarWinCashOutConfirmPanel);
}

}  // namespace pellumo
