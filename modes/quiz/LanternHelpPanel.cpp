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
  if (closeBtn_) closeId_ = closeBtn_->onClick.Add([this] { Hide(); });
  if (okBtn_) okId_ = okBtn_->onClick.Add([this] { Hide(); });
}

void LanternHelpPanel::OnHide() {
  AppModule::OnHide();
  if (closeBtn_) closeBtn_->onClick.Remove(closeId_);
  if (okBtn_) okBtn_->onClick.Remove(okId_);
}

}  // namespace pellumo
