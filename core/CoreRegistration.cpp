/*
 * Binds component names to core classes in the engine's component registry and module types to
 * panel classes in ModuleManager, so both can be made from a key.
 */
#include "core/CoreRegistration.h"

#include "core/AlertPanel.h"
#include "core/LoadingPanel.h"
#include "core/Main.h"
#include "core/ModuleManager.h"
#include "core/RecyclingListItem.h"
#include "core/RecyclingListView.h"
#include "core/UIEventListener.h"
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
  // The two panels also need this second entry because ModuleManager looks them up by ModuleType.
  ModuleManager::RegisterPanel<AlertPanel>(ModuleType::AlertPanel);
  ModuleManager::RegisterPanel<LoadingPanel>(ModuleType::LoadingPanel);
}

}  // namespace pellumo
