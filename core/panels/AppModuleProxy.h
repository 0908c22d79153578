#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "core/panels/AppModule.h"

namespace pellumo {

// Stands for one panel type from its first Show on: makes the panel on demand and forwards the
// interface to it.
class AppModuleProxy : public IAppModule {
 public:
  using Factory = std::function<std::unique_ptr<AppModule>()>;

  AppModuleProxy(ModuleType type, Factory classType) : moduleType(type), classType(std::move(classType)) {}

  void Show(std::any obj, bool isRequestServer) override;
  void Hide() override;
  void Destroy() override;
  void SetSiblingIndex(int value) override;

  ModuleType moduleType;
  Factory classType;
  std::string path;       // the template's resource path, once the panel is made
  int siblingIndex = 0;   // last requested stacking position
  AppModule* module = nullptr;  // the panel, null until first shown

 private:
  bool CreateModule();
};

}  // namespace pellumo
