/*
 * Wires the dialog's two buttons: one hides it, the other runs the shared social login and hides
 * it once a profile was linked. A failed or cancelled login leaves the dialog open for another
 * try.
 */
#include "core/startup/LoginAlertPanel.h"

#include "core/panels/ModuleManager.h"
#include "core/startup/SocialLoginFlow.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"

namespace pellumo {

void LoginAlertPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  if (engine::Node* n = node()->Find("baseUI/closeBtn")) closeBtn_ = n->GetComponent<engine::Button>();
  if (engine::Node* n = node()->Find("baseUI/fbLoginBtn")) loginBtn_ = n->GetComponent<engine::Button>();
}

void LoginAlertPanel::OnShow() {
  AppModule::OnShow();
  listeners.OnClick(closeBtn_, [this] { Hide(); });
  listeners.OnClick(loginBtn_, [this] { OnLoginClick(); });
}

void LoginAlertPanel::OnLoginClick() {
  // The panel's node is the owner, so an answer that arrives after the node is gone does not call
  // Hide.
  SocialLoginFlow::Start(node(), [this] { Hide(); });
}

void LoginAlertPanel::OnProfile(const std::string& text) {
  if (SocialLoginFlow::LinkProfile(text)) Hide();
}

}  // namespace pellumo
