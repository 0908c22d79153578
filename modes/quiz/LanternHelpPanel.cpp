#include "modes/quiz/LanternHelpPanel.h"

#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/quiz/PanelParts.h"

namespace pellumo {

void LanternHelpPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  closeBtn_ = FindPart<engine::Button>(node(), "baseUI/CloseBtn", "LanternHelpPanel");
  okBtn_ = FindPart<engine::Button>(node(), "baseUI/Content/OkBtn", "LanternHelpPanel");
}

void LanternHelpPanel::OnShow() {
  AppModule::OnShow();
  if (closeBtn_) closeId_ = closeBtn_->onClick.Add([this] { Hide(); });
  if (okBtn_) okId_ = okBtn_->onClick.Add([this] { Hide(); });
}

void LanternHelpPanel::OnHide() {
  AppModule::OnHide();
  if (closeBtn_) closeBtn_->onClick.Remove(closeId_);
  if (okBtn_) okBtn_->onClick.Remove(okId_);
}

}  // namespace pellumo
