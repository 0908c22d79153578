/*
 * Builds a panel from its template on the first Show and forwards later calls to it. module is the
 * switch: while it is null, Hide and Destroy have nothing to act on and Show tries to build.
 * ModuleManager keeps one proxy per type.
 */
#include "core/panels/AppModuleProxy.h"

#include "core/util/AssetPathUtil.h"
#include "core/boot/Debug.h"
#include "core/boot/Main.h"
#include "engine/runtime/Engine.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/template/Templates.h"

namespace pellumo {

bool AppModuleProxy::CreateModule() {
  Main* main = Main::Instance();
  engine::Node* parent = main ? main->UILayer() : nullptr;
  if (!parent) {
    engine::Log::Error("cannot show " + std::string(ToString(moduleType)) + ": there is no UI layer");
    return false;
  }
  std::string templatePath = AssetPathUtil::GetUI(std::string(ToString(moduleType)));
  auto built = engine::Engine::Get().templates().Build(templatePath);
  if (!built) {
    // A missing or broken panel template is a packaging fault: say which, and keep running.
    engine::Log::Error("cannot show " + std::string(ToString(moduleType)) + ": " + built.error().message);
    return false;
  }
  std::unique_ptr<engine::Node> root = std::move(built).value();
  // Templates may carry the panel class already; otherwise attach the registered one.
  AppModule* panel = root->GetComponent<AppModule>();
  // Only a template without a panel component gets one from the registered factory.
  if (!panel) panel = static_cast<AppModule*>(root->AddComponent(classType()));
  path = templatePath;
  engine::Node* made = parent->AddChild(std::move(root));
  made->SetAsLastSibling();
  module = panel;
  // Comes after the node has joined the UI layer, so OnAwake finds its parent in place; Create
  // leaves it inactive until Show.
  panel->Create(moduleType);
  return true;
}

void AppModuleProxy::Show(std::any obj, bool isRequestServer) {
  // A failed build leaves module null, so the next Show tries again.
  if (!module && !CreateModule()) return;
  module->Show(std::move(obj), isRequestServer);
}

void AppModuleProxy::Hide() {
  // Skipping a hidden panel avoids a second HIDE event and OnHide.
  if (module && !module->IsHide()) module->Hide();
}

void AppModuleProxy::Destroy() {
  if (module) module->Destroy();
  // Cleared so that a later Show builds a fresh panel.
  module = nullptr;
}

void AppModuleProxy::SetSiblingIndex(int value) {
  siblingIndex = value;
  if (module) module->SetSiblingIndex(value);
}

}  // namespace pellumo
