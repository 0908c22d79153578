#include "core/panels/ModuleManager.h"

#include "core/boot/SingletonInstance.h"
#include "core/util/AssetPathUtil.h"
#include "engine/runtime/Engine.h"
#include "engine/template/Templates.h"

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
  // An alert waits for the player's answer: a screen opened while it is up (the hub at the end
  // of the start-up chain) must not bury it, or it and every alert queued behind it would wait
  // unseen. The loading cover alone goes above it, for as long as a request runs.
  if (type != ModuleType::AlertPanel && type != ModuleType::LoadingPanel && ModuleIsShow(ModuleType::AlertPanel))
    moduleDictionary_[ModuleType::AlertPanel]->SetSiblingIndex(static_cast<int>(moduleDictionary_.size()) + 1);
}

void ModuleManager::Hide(ModuleType type) {
  auto it = moduleDictionary_.find(type);
  if (it != moduleDictionary_.end()) it->second->Hide();
}

bool ModuleManager::ModuleIsShow(ModuleType type) const {
  auto it = moduleDictionary_.find(type);
  return it != moduleDictionary_.end() && it->second->module && !it->second->module->IsHide();
}

bool ModuleManager::IsBuilt(ModuleType type) {
  engine::Engine* engine = engine::Engine::TryGet();
  return engine && engine->templates().Exists(AssetPathUtil::GetUI(std::string(ToString(type))));
}

void ModuleManager::HideAll() {
  // A hide may show a panel for the first time (the hub brings up a pending sign-in when the
  // quiz goes), which grows the order list: walk a copy. Panels shown that way stay shown.
  const std::vector<ModuleType> order = showOrder_;
  for (ModuleType type : order) {
    if (type == ModuleType::MainPanel) continue;
    Hide(type);
  }
}

AppModule* ModuleManager::GetModule(ModuleType type) const {
  auto it = moduleDictionary_.find(type);
  return it == moduleDictionary_.end() ? nullptr : it->second->module;
}

}  // namespace pellumo
