/*
 * Turns a profile answer into player state in two stages: the id must first prove to be a number,
 * then the optional fields are taken one by one, so a missing or odd optional field costs only
 * itself.
 */
#include "host/SocialProfile.h"

#include <nlohmann/json.hpp>

#include "core/state/PlayerStateManager.h"
#include "protocol/HttpManager.h"

namespace pellumo {

bool KeepSocialProfile(const std::string& graphAnswer) {
  // With exceptions switched off, malformed text yields a discarded value, which is not an object
  // and so fails the next test.
  auto profile = nlohmann::json::parse(graphAnswer, nullptr, false);
  if (!profile.is_object() || !profile.contains("id")) return false;
  const auto& id = profile["id"];
  int64_t fbId = 0;
  try {
    if (id.is_string()) {
      // Text with no leading number, or one too large for 64 bits, throws here and ends in the
      // catch.
      fbId = std::stoll(id.get<std::string>());
    } else if (id.is_number_integer()) {
      fbId = id.get<int64_t>();
    } else {
      return false;
    }
  } catch (...) {
    return false;  // an id that is not a number links nothing
  }
  auto& state = PlayerStateManager::Instance();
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
  return true;
}

}  // namespace pellumo
