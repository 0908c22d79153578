/*
 * Looks up two buttons when the page awakes and, on each showing, connects both to the same Hide,
 * so either one closes it.
 */
#include "modes/quiz/LanternHelpPanel.h"

#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"

namespace pellumo {

void LanternHelpPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  closeBtn_ = Part<engine::Button>("baseUI/CloseBtn");
  okBtn_ = Part<engine::Button>("baseUI/Content/OkBtn");
}

void LanternHelpPanel::OnShow() {
  AppModule::OnShow();
  listeners.OnClick(closeBtn_, [this] { Hide(); });
  listeners.OnClick(okBtn_, [this] { Hide(); });
}

}  // namespace pellumo
