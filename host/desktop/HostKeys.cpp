/*
 * Resolves the host's two keys, letting a configured value win over the key file. A file-local
 * helper looks for one key in the environment and then in the settings, and Load runs it for both
 * before it considers the disk. The key file is touched only when at least one key is still
 * missing, and the first error ends the lookup.
 */
#include "host/desktop/HostKeys.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "core/state/AppSettings.h"
#include "engine/services/UserDataDir.h"
#include "protocol/wire/KeyFile.h"

namespace pellumo {

namespace {

// One key from the environment or the settings: nothing when neither gives it, an error when
// the one that does is not a key.
engine::Result<std::optional<wire::Key32>> FromEnvironmentOrSettings(const char* variable, const std::string& setting,
                                                                     const char* settingName) {
  // A variable that is set but empty counts as absent and falls through to the settings; a
  // malformed one is an error and does not fall through.
  if (const char* env = std::getenv(variable); env != nullptr && *env != '\0') {
    if (auto key = wire::ParseHexKey(env)) return std::optional<wire::Key32>(*key);
    return engine::Error{std::string(variable) + " is not 64 hexadecimal characters"};
  }
  if (!setting.empty()) {
    if (auto key = wire::ParseHexKey(setting)) return std::optional<wire::Key32>(*key);
    return engine::Error{std::string("settings: \"") + settingName + "\" is not 64 hexadecimal characters"};
  }
  return std::optional<wire::Key32>();
}

}  // namespace

engine::Result<HostKeys> HostKeys::Load(const AppSettings& settings, const std::filesystem::path& dataDir) {
  auto body = FromEnvironmentOrSettings("PELLUMO_BODY_KEY", settings.bodyKey, "body_key");
  if (!body) return body.error();
  auto tk = FromEnvironmentOrSettings("PELLUMO_TK_KEY", settings.tkKey, "tk_key");
  if (!tk) return tk.error();

  HostKeys keys;
  if (!body.value() || !tk.value()) {
    if (std::string problem = engine::EnsurePrivateDirectory(dataDir); !problem.empty()) return engine::Error{problem};
    const wire::KeyFileResult file = wire::LoadOrCreateKeyFile((dataDir / wire::kKeyFileName).string());
    if (!file.ok) return engine::Error{file.error};
    keys.bodyKey = file.keys.body_key;
    keys.tkKey = file.keys.tk_key;
  }
  // With only the body key configured, the file has just filled both fields; this replaces its
  // body key and leaves its tk key in place.
  if (body.value()) keys.bodyKey = *body.value();
  if (tk.value()) keys.tkKey = *tk.value();
  return keys;
}

}  // namespace pellumo
