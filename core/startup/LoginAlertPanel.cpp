#include "core/startup/LoginAlertPanel.h"

#include "core/util/Constant.h"
#include "core/panels/ModuleManager.h"
#include "core/state/PlayerStateManager.h"
#include "core/panels/PopMessageUtil.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "host/SocialProfile.h"
#include "host/SocialSdk.h"
#include "protocol/HttpManager.h"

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
  ISocialSdk* sdk = SocialSdk::Instance().sdk();
  if (!sdk) {
    ModuleManager::Instance().Show(ModuleType::AlertPanel, std::string(Constant::LOGIN_FAIL));
    return;
  }
  std::vector<std::string> permissions(SocialSdk::kReadPermissions.begin(), SocialSdk::kReadPermissions.end());
  engine::Handle<engine::Node> self(node());
  sdk->LogInWithReadPermissions(permissions, [this, self, sdk](const ISocialSdk::LoginResult* result) {
    if (!self) return;
    if (!result) {
      ModuleManager::Instance().Show(ModuleType::AlertPanel, std::string(Constant::LOGIN_FAIL));
      return;
    }
    if (!result->error.empty()) {
      ModuleManager::Instance().Show(ModuleType::AlertPanel, result->error);
      return;
    }
    if (!result->isLoggedIn) return;
    sdk->API(SocialSdk::kProfileQuery, ISocialSdk::HttpMethod::kGet, [this, self](const ISocialSdk::GraphResult& graph) {
      if (self) OnProfile(graph.rawResult);
    });
  });
}

void LoginAlertPanel::OnProfile(const std::string& text) {
  if (!KeepSocialProfile(text)) return;
  HttpManager::Instance().RequestLogin();
  PopMessageUtil::Instance().ShowSimpleItem(Constant::LOGIN_SUCCESS, POPTYPE::normal, 1.5f);
  HttpManager::Instance().DispatchEvent(EventType::UPDATE_AVATAR);
  Hide();
}

}  // namespace pellumo
