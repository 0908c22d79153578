#pragma once

#include <any>
#include <map>
#include <memory>
#include <vector>

#include "core/panels/AppModuleProxy.h"
#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleType.h"

namespace pellumo {

// Creates each panel the first time it is shown, keeps it for the run, and shows and hides
// panels by type. Dispatches SHOW and HIDE with the panel's ModuleType.
class ModuleManager : public EventDispatcher {
 public:
  static ModuleManager& Instance();

  // Registers the class of a panel type; each layer registers its panels before Setup. Types
  // without a class get a plain AppModule.
  template <typename T>
  static void RegisterPanel(ModuleType type) {
    Registry()[type] = [] { return std::unique_ptr<AppModule>(std::make_unique<T>()); };
  }

  // Builds the class table from the registrations and empties the panel table.
  void Setup();
  // Puts the panel on top and shows it (made from its template on first use). With
  // isRequestServer the panel sends its command and appears when the answer succeeds.
  void Show(ModuleType type, std::any data = {}, bool isRequestServer = false);
  void Hide(ModuleType type);
  bool ModuleIsShow(ModuleType type) const;
  // Whether this build has the panel's template (a screen not built yet has none; its button
  // says so instead of opening it).
  static bool IsBuilt(ModuleType type);
  // Hides every existing panel except MainPanel, in the order the panels were first shown. A
  // panel that a hide shows meanwhile stays shown.
  void HideAll();

  // The panel object, if it has been made (for tests and for panels that talk to each other).
  AppModule* GetModule(ModuleType type) const;
  template <typename T>
  T* Get(ModuleType type) const {
    return dynamic_cast<T*>(GetModule(type));
  }

 private:
  static std::map<ModuleType, AppModuleProxy::Factory>& Registry();

  std::map<ModuleType, AppModuleProxy::Factory> launchClassDic_;
  std::map<ModuleType, std::unique_ptr<AppModuleProxy>> moduleDictionary_;
  std::vector<ModuleType> showOrder_;  // first-show order of the proxies
};

}  // namespace pellumo
