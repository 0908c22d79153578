#pragma once

#include <any>

#include "core/bus/BaseEvent.h"
#include "core/bus/ListenerSet.h"
#include "core/bus/Delegate.h"
#include "core/panels/ModuleType.h"
#include "core/bus/ServerReturn.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace engine {
class Node;
}

namespace pellumo {

class IAppModule {
 public:
  virtual ~IAppModule() = default;
  virtual void Show(std::any obj, bool isRequestServer) = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual void SetSiblingIndex(int value) = 0;
};

// Base of every screen and dialog. One live object per ModuleType, made from the template
// "UI/<ModuleType>" the first time the panel is shown and kept for the run.
//
// Show(obj, false) shows it now; Show(obj, true) calls AddEventListener (whose override registers
// this base's SERVER_RETURN handler and sends the panel's command) and shows the panel only when
// the answer for `cmdEnum` reports success. Showing a visible panel does nothing (the payload is
// dropped). Dialogs (isDialog) pop their "baseUI" child in and out. What a panel listens to while
// it waits or shows goes into `listeners`, which the base RemoveEventListener releases (on every
// hide, and when the awaited command fails).
//
// Subclasses override the hooks and call the base version first.
class AppModule : public engine::Component, public IAppModule {
 public:
  // A panel that goes while it waits for its command's answer (the scene torn down) leaves no
  // listener behind on the answers' dispatcher, which outlives it.
  ~AppModule() override;

  void Show(std::any obj, bool isRequestServer) override;
  void Hide() override;
  void Destroy() override;
  void SetSiblingIndex(int value) override;

  bool IsHide() const { return isHide; }
  ModuleType GetModuleType() const { return moduleType_; }

  // Creation, run once by the panel manager when the panel's object is made: remembers
  // "baseUI", calls OnAwake and deactivates the object.
  void Create(ModuleType type);

  std::any data;
  bool isDialog = false;
  bool isHide = true;
  CmdEnum cmdEnum = CmdEnum::COMMON_CONFIG;
  engine::Node* baseUI = nullptr;

 protected:
  virtual void OnAwake() {}
  virtual void OnShow() {}
  virtual void OnHide() {}
  virtual void OnUpdate() {}
  virtual void OnClick(engine::Node* btn) { (void)btn; }
  virtual void OnDestroyPanel() {}
  virtual void AddEventListener();
  virtual void RemoveEventListener();

  // What the panel listens to while it shows (its buttons, bus events): released by the base
  // RemoveEventListener, so on every hide and when a waited-for command fails. Add in OnShow or
  // AddEventListener; nothing needs removing by hand.
  ListenerSet listeners;

  // The SERVER_RETURN handler registered by the base AddEventListener.
  void OnServerReturn(const BaseEvent& evt);
  // The component of type T at `path` below the panel's root. A template that lacks it is a
  // packaging fault: it is logged, naming the panel and the path, and null is returned.
  template <typename T>
  T* Part(std::string_view path) const {
    T* found = node()->FindComponent<T>(path);
    if (!found) ReportMissingPart(path);
    return found;
  }
  // The payload as T, if it holds one.
  template <typename T>
  const T* DataAs() const {
    return std::any_cast<T>(&data);
  }

  void Update() override;

 private:
  void ShowPanel();
  void ReportMissingPart(std::string_view path) const;
  ModuleType moduleType_ = ModuleType::LoginPanel;
};

}  // namespace pellumo
