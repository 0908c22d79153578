/*
 * Links a social account in two asynchronous steps: the SDK login, then a profile request whose
 * answer goes to LinkProfile. That method checks the id, stores the profile in the player state
 * and the cached configuration, sends the login again and tells the player and the listeners.
 * Failures of the login step end in an alert, while an unusable profile answer ends silently.
 */
#include "core/startup/SocialLoginFlow.h"

#include <nlohmann/json.hpp>

#include "core/boot/Debug.h"
#include "core/panels/ModuleManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/state/PlayerStateManager.h"
#include "core/util/Constant.h"
#include "engine/scene/Node.h"
#include "host/SocialSdk.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {
void Alert(const std::string& text) { ModuleManager::Instance().Show(ModuleType::AlertPanel, text); }
}  // namespace

void SocialLoginFlow::Start(engine::Node* owner, std::function<void()> onLinked) {
  ISocialSdk* sdk = SocialSdk::Instance().sdk();
  if (!sdk) {
    Alert(Constant::LOGIN_FAIL);
    return;
  }
  std::vector<std::string> permissions(SocialSdk::kReadPermissions.begin(), SocialSdk::kReadPermissions.end());
  // The callbacks hold a handle instead of the raw pointer, so they can tell that the owner was
  // destroyed while the SDK was working.
  engine::Handle<engine::Node> self(owner);
  sdk->LogInWithReadPermissions(permissions, [self, sdk, onLinked](const ISocialSdk::LoginResult* result) {
    if (!self) return;
    Debug::Log(std::string("FB.IsLoggedIn>>>>>>:") + (sdk->IsLoggedIn() ? "True" : "False") +
               " result:" + (result ? (result->error.empty() ? (result->isLoggedIn ? "logged in" : "cancelled")
                                                              : result->error)
                                    : "null"));
    if (!result) {
      Alert(Constant::LOGIN_FAIL);
      return;
    }
    if (!result->error.empty()) {
      Alert(result->error);
      return;
    }
    // The player cancelled, which needs no alert.
    if (!result->isLoggedIn) return;
    sdk->API(SocialSdk::kProfileQuery, ISocialSdk::HttpMethod::kGet, [self, onLinked](const ISocialSdk::GraphResult& graph) {
      // The order matters: with the owner gone the profile is not even stored, and onLinked, which
      // may be empty, runs only after a successful link.
      if (self && LinkProfile(graph.rawResult) && onLinked) onLinked();
    });
  });
}

bool SocialLoginFlow::LinkProfile(const std::string& text) {
  // With exceptions off, bad JSON gives a discarded value, which is not an object and so fails the
  // next check.
  auto profile = nlohmann::json::parse(text, nullptr, false);
  if (!profile.is_object() || !profile.contains("id")) return false;
  auto& state = PlayerStateManager::Instance();
  const auto& id = profile["id"];
  // The id is converted before anything is stored, so a refusal leaves the state untouched. The
  // text "1234" and the integer 1234 both give 1234, while a fraction such as 12.5 is refused.
  int64_t fbId = 0;
  try {
    if (id.is_string())
      fbId = std::stoll(id.get<std::string>());
    else if (id.is_number_integer())
      fbId = id.get<int64_t>();
    else
      return false;
  } catch (...) {
    return false;  // an id that is not a number links nothing
  }
  state.SetFBId(fbId);
  // May be null, in which case only the player state takes the name and picture.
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
  // Comes after the new id and profile are stored, so the login is sent with them already in
  // place.
  HttpManager::Instance().RequestLogin();
  PopMessageUtil::Instance().ShowSimpleItem(Constant::LOGIN_SUCCESS, POPTYPE::normal, 1.5f);
  HttpManager::Instance().DispatchEvent(EventType::UPDATE_AVATAR);
  return true;
}

}  // namespace pellumo
