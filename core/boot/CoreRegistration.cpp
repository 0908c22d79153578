/*
 * Fills the two lookup tables behind the core's UI: component names to classes in the engine's
 * registry, and module types to panel classes in ModuleManager. A name or type can be resolved
 * only after this has run.
 */
#include "core/boot/CoreRegistration.h"

#include "core/panels/AlertPanel.h"
#include "core/panels/LoadingPanel.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "core/widgets/ChoiceItem.h"
#include "core/widgets/RecyclingListItem.h"
#include "core/widgets/RecyclingListView.h"
#include "core/widgets/UIEventListener.h"
#include "engine/template/ComponentRegistry.h"

namespace pellumo {

void RegisterCoreComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<Main>("Main");
  r.Register<AlertPanel>("AlertPanel");
  r.Register<LoadingPanel>("LoadingPanel");
  r.Register<UIEventListener>("UIEventListener");
  r.Register<RecyclingListView>("RecyclingListView");
  r.Register<RecyclingListItem>("RecyclingListItem");
  r.Register<ChoiceItem>("ChoiceItem");
  // A panel class appears in both tables, since the name and the ModuleType are separate keys.
  ModuleManager::RegisterPanel<AlertPanel>(ModuleType::AlertPanel);
  ModuleManager::RegisterPanel<LoadingPanel>(ModuleType::LoadingPanel);
}

}  // namespace pellumo
