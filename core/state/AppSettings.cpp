/*
 * Reads the app's settings from JSON and holds the one copy that the program shares. Load reads
 * the file, narrows its permissions and passes the text to Parse, which starts from the defaults
 * and overwrites the keys it finds. The first wrong value ends the parse with an error that names
 * the origin and the key, so no half-read settings come out. Loading does not change the shared
 * copy; that takes a call to SetCurrent.
 */
#include "core/state/AppSettings.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/boot/SingletonInstance.h"

namespace pellumo {

namespace {

struct CurrentSettings {
  AppSettings settings;
};

// For example, origin "a.json" and key "debug" give: a.json: "debug" must be true or false.
engine::Error KeyError(const std::string& origin, const char* key, const char* kind) {
  return engine::Error{origin + ": \"" + key + "\" must be " + kind};
}

// Reads `key` into `out` when present; false (with `error` set) when it has the wrong type.
bool ReadText(const nlohmann::json& object, const char* key, std::string& out, const std::string& origin,
              std::optional<engine::Error>& error) {
  auto it = object.find(key);
  // A missing key and an explicit null both keep the default already in `out`.
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) {
    error = KeyError(origin, key, "a text");
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

engine::Result<AppSettings> AppSettings::Parse(const std::string& text, const std::string& origin) {
  nlohmann::json object = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (object.is_discarded()) return engine::Error{origin + ": not valid JSON"};
  if (!object.is_object()) return engine::Error{origin + ": must hold a JSON object"};

  AppSettings s;
  std::optional<engine::Error> error;
  // The chain stops at the first key of the wrong type, so `error` is set whenever the branch is
  // entered.
  if (!ReadText(object, "body_key", s.bodyKey, origin, error) || !ReadText(object, "tk_key", s.tkKey, origin, error) ||
      !ReadText(object, "referrers", s.referrers, origin, error) ||
      !ReadText(object, "support_email", s.supportEmail, origin, error) ||
      !ReadText(object, "store_page_url", s.storePageUrl, origin, error) ||
      !ReadText(object, "terms_url", s.termsUrl, origin, error) ||
      !ReadText(object, "privacy_url", s.privacyUrl, origin, error) ||
      !ReadText(object, "release_host", s.releaseHost, origin, error) ||
      !ReadText(object, "test_host", s.testHost, origin, error) ||
      !ReadText(object, "release_common_host", s.releaseCommonHost, origin, error) ||
      !ReadText(object, "test_common_host", s.testCommonHost, origin, error) ||
      !ReadText(object, "package_name", s.packageName, origin, error)) {
    return *error;
  }
  if (auto it = object.find("debug"); it != object.end() && !it->is_null()) {
    if (!it->is_boolean()) return KeyError(origin, "debug", "true or false");
    s.debug = it->get<bool>();
  }
  if (auto it = object.find("http_timeout_seconds"); it != object.end() && !it->is_null()) {
    // Both limits are allowed: 1 and 3600 pass, 0.5 and 3601 do not. The type is tested first
    // because get would throw on a text.
    if (!it->is_number() || it->get<double>() < 1 || it->get<double>() > 3600)
      return KeyError(origin, "http_timeout_seconds", "a number of seconds from 1 to 3600");
    s.httpTimeoutSeconds = it->get<double>();
  }
  return s;
}

engine::Result<AppSettings> AppSettings::Load(const std::filesystem::path& file) {
  std::error_code ec;
  // A missing file is no error: the caller gets the defaults. The error code keeps exists from
  // throwing.
  if (!std::filesystem::exists(file, ec)) return AppSettings{};
  std::ifstream in(file, std::ios::binary);
  if (!in) return engine::Error{file.string() + ": cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  // The file may hold keys and the player's settings: nobody but its owner may read it.
  struct stat st {};
  // Any group or other bit triggers the change, so mode 0644 becomes 0600 while 0600 is left
  // alone. It runs before the parse, so a file with bad JSON is narrowed too.
  if (::stat(file.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
  }
  return Parse(text.str(), file.string());
}

const AppSettings& AppSettings::Current() { return SingletonInstance<CurrentSettings>::Instance().settings; }

// Assigns in place, so a reference kept from Current sees the new values.
void AppSettings::SetCurrent(AppSettings settings) {
  SingletonInstance<CurrentSettings>::Instance().settings = std::move(settings);
}

}  // namespace pellumo
