/*
 * Shows a help dialog: OnAwake looks up its two buttons, and OnShow wires both to Hide, so either
 * one closes it.
 */
#include "modes/battle/PkHelpPanel.h"

#include "engine/widgets/Button.h"

namespace pellumo {

void PkHelpPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  closeBtn_ = Part<engine::Button>("baseUI/CloseBtn");
  okBtn_ = Part<engine::Button>("baseUI/Content/OkBtn");
}

void PkHelpPanel::OnShow() {
  AppModule::OnShow();
  listeners.OnClick(closeBtn_, [this] { Hide(); });
  listeners.OnClick(okBtn_, [this] { Hide(); });
}

}  // namespace pellumo
