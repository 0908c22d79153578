#include "core/startup/LoginAlertPanel.h"

#include <nlohmann/json.hpp>

#include "core/util/Constant.h"
#include "core/panels/ModuleManager.h"
#include "core/state/PlayerStateManager.h"
#include "core/panels/PopMessageUtil.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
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
  auto profile = nlohmann::json::parse(text, nullptr, false);
  if (!profile.is_object() || !profile.contains("id")) return;
  auto& state = PlayerStateManager::Instance();
  const auto& id = profile["id"];
  int64_t fbId = 0;
  try {
    fbId = id.is_string() ? std::stoll(id.get<std::string>()) : id.get<int64_t>();
  } catch (...) {
    return;  // an id that is not a number links nothing
  }
  state.SetFBId(fbId);
  wire::ConfigData* config = HttpManager::Instance().ConfigData();
  if (profile.contains("name") && profile["name"].is_string()) {
    state.SetFBName(profile["name"].get<std::string>());
    if (config) config->user_name = state.FBName();
  }
  if (profile.contains("email") && profile["email"].is_string()) state.SetFBEmail(profile["email"].get<std::string>());
  if (profile.contains("picture")) {
    const auto& picture = profile["picture"];
    if (picture.is_object() && picture.contains("data") && picture["data"].is_object() &&
        picture["data"].contains("url") && picture["data"]["url"].is_string()) {
      state.SetFBPicture(picture["data"]["url"].get<std::string>());
      if (config) config->avatar = state.FBPicture();
    }
  }
  HttpManager::Instance().RequestLogin();
  PopMessageUtil::Instance().ShowSimpleItem(Constant::LOGIN_SUCCESS, POPTYPE::normal, 1.5f);
  HttpManager::Instance().DispatchEvent(EventType::UPDATE_AVATAR);
  Hide();
}

}  // namespace pellumo
