/*
 * Makes the cancel button close the panel and the confirm button close it and then raise
 * ABANDON_BATTLE, on which BattlePanel stops its turn and has the controller tell the server.
 */
#include "modes/battle/BattleExitConfirmPanel.h"

#include "core/bus/EventDispatcher.h"
#include "engine/widgets/Button.h"

namespace pellumo {

void BattleExitConfirmPanel::OnAwake() {
  AppModule::OnAwake();
  confirmBtn_ = Part<engine::Button>("Card/Buttons/ConfirmBtn");
  cancelBtn_ = Part<engine::Button>("Card/Buttons/CancelBtn");
}

void BattleExitConfirmPanel::OnShow() {
  AppModule::OnShow();
  listeners.OnClick(confirmBtn_, [this] {
    Hide();
    GlobalDispatcher::Instance().DispatchEvent(EventType::ABANDON_BATTLE);
  });
  listeners.OnClick(cancelBtn_, [this] { Hide(); });
}

}  // namespace pellumo
