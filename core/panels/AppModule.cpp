/*
 * Runs the life of a panel: Create prepares it hidden, Show stores the payload and either shows it
 * at once or waits for SERVER_RETURN, and Hide undoes both. isHide is the state the steps rely on:
 * it stays true while an answer is awaited and turns false only in ShowPanel. SHOW and HIDE events
 * go out through ModuleManager.
 */
#include "core/panels/AppModule.h"

#include "core/boot/Debug.h"
#include "core/bus/EventDispatcher.h"
#include "core/bus/HttpEvents.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "core/panels/PanelAnimation.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace pellumo {

AppModule::~AppModule() {
  HttpEvents().RemoveEventListener(EventType::SERVER_RETURN, EventListener::Of(this, &AppModule::OnServerReturn));
}

void AppModule::Create(ModuleType type) {
  moduleType_ = type;
  baseUI = node()->Find("baseUI");
  // OnAwake runs once baseUI is set and before the object is deactivated.
  OnAwake();
  node()->SetActive(false);
}

void AppModule::Show(std::any obj, bool isRequestServer) {
  if (!isHide) return;
  data = std::move(obj);
  if (isRequestServer) {
    AddEventListener();
    return;
  }
  ShowPanel();
}

void AppModule::ShowPanel() {
  Main* main = Main::Instance();
  engine::Node* self = node();
  if (main && main->UILayer() && self->parent() != main->UILayer()) {
    // Position and scale are saved and put back around the reparenting, so the panel keeps its
    // local placement under the UI layer.
    engine::Vec2 position = self->localPosition();
    engine::Vec2 scale = self->localScale();
    self->SetParent(main->UILayer());
    self->SetLocalPosition(position);
    self->SetLocalScale(scale);
  }
  self->SetActive(true);
  // Set before OnShow and the SHOW event, so hooks and listeners already see the panel as visible.
  isHide = false;
  if (isDialog && baseUI) PanelAnimation::PopIn(baseUI);
  OnShow();
  ModuleManager::Instance().DispatchEvent(EventType::SHOW, moduleType_);
}

void AppModule::Hide() {
  RemoveEventListener();
  // isHide is still false here, so a listener that calls Show on this panel during HIDE gets no
  // immediate show.
  ModuleManager::Instance().DispatchEvent(EventType::HIDE, moduleType_);
  if (isDialog && baseUI) {
    engine::Handle<engine::Node> self(node());
    PanelAnimation::PopOut(baseUI, [self, this] {
      // The panel may have been shown again while it closed; only a still-hidden panel goes away.
      if (engine::Node* n = self.Get(); n && isHide) n->SetActive(false);
    });
  } else {
    node()->SetActive(false);
  }
  // Precedes OnHide so that overrides see a hidden panel.
  isHide = true;
  OnHide();
}

void AppModule::Destroy() {
  OnDestroyPanel();
  node()->Destroy();
}

// The index is ignored; any request moves the panel to the top of its siblings.
void AppModule::SetSiblingIndex(int) { node()->SetAsLastSibling(); }

void AppModule::AddEventListener() {
  HttpEvents().AddEventListener(EventType::SERVER_RETURN, EventListener::Of(this, &AppModule::OnServerReturn));
}

void AppModule::RemoveEventListener() {
  HttpEvents().RemoveEventListener(EventType::SERVER_RETURN, EventListener::Of(this, &AppModule::OnServerReturn));
  listeners.Release();
}

void AppModule::OnServerReturn(const BaseEvent& evt) {
  const ServerReturn* answer = evt.Get<ServerReturn>();
  // Answers to other commands, and repeats that arrive once the panel is visible, are ignored.
  if (!answer || answer->cmdEnum != cmdEnum || !isHide) return;
  if (answer->isSuccess) {
    ShowPanel();
  } else {
    // The panel stays hidden and stops listening; a later Show with a request registers again.
    RemoveEventListener();
  }
}

void AppModule::ReportMissingPart(std::string_view path) const {
  engine::Log::Error(std::string(ToString(moduleType_)) + ": the template has no " + std::string(path) +
                     " (or it lacks the component the panel needs)");
}

void AppModule::Update() {
  // Runs while the object is active, including during a dialog's closing animation.
  OnUpdate();
}

}  // namespace pellumo
