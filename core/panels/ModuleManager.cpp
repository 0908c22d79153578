#include "core/panels/ModuleManager.h"

#include "core/boot/SingletonInstance.h"

namespace pellumo {

ModuleManager& ModuleManager::Instance() { return SingletonInstance<ModuleManager>::Instance(); }

std::map<ModuleType, AppModuleProxy::Factory>& ModuleManager::Registry() {
  static std::map<ModuleType, AppModuleProxy::Factory> registry;
  return registry;
}

void ModuleManager::Setup() {
  launchClassDic_.clear();
  for (int i = 0; i < kModuleTypeCount; ++i) {
    auto type = static_cast<ModuleType>(i);
    auto it = Registry().find(type);
    launchClassDic_[type] = it != Registry().end() ? it->second
                                                   : [] { return std::make_unique<AppModule>(); };
  }
  moduleDictionary_.clear();
  showOrder_.clear();
}

void ModuleManager::Show(ModuleType type, std::any data, bool isRequestServer) {
  auto it = moduleDictionary_.find(type);
  if (it == moduleDictionary_.end()) {
    auto cls = launchClassDic_.count(type) ? launchClassDic_[type] : [] { return std::make_unique<AppModule>(); };
    it = moduleDictionary_.emplace(type, std::make_unique<AppModuleProxy>(type, cls)).first;
    showOrder_.push_back(type);
  }
  AppModuleProxy& proxy = *it->second;
  proxy.SetSiblingIndex(static_cast<int>(moduleDictionary_.size()) + 1);
  proxy.Show(std::move(data), isRequestServer);
}

void ModuleManager::Hide(ModuleType type) {
  auto it = moduleDictionary_.find(type);
  if (it != moduleDictionary_.end()) it->second->Hide();
}

bool ModuleManager::ModuleIsShow(ModuleType type) const {
  auto it = moduleDictionary_.find(type);
  return it != moduleDictionary_.end() && it->second->module && !it->second->module->IsHide();
}

void ModuleManager::HideAll() {
  for (ModuleType type : showOrder_) {
    if (type == ModuleType::MainPanel) continue;
    Hide(type);
  }
}

AppModule* ModuleManager::GetModule(ModuleType type) const {
  auto it = moduleDictionary_.find(type);
  return it == moduleDictionary_.end() ? nullptr : it->second->module;
}

}  // namespace pellumo
