/*
 * Turns the settings file into a MonetisationSettings value and holds the one in force. Load reads
 * the file and hands the JSON to Parse, which walks three sections through SectionReader and stops
 * with an error at the end of the first faulty one, so a caller gets either a complete value or a
 * message. Load does not publish its result: Current shows it only after SetCurrent.
 */
#include "host/MonetisationSettings.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "core/boot/SingletonInstance.h"

namespace pellumo {

namespace {

// A type of its own for the singleton to hold; in the unnamed namespace it is reachable only
// through Current and SetCurrent.
struct CurrentMonetisationSettings {
  MonetisationSettings settings;
};

// Reads the keys of one settings object, remembering the first fault.
class SectionReader {
 public:
  // `path` names the section in messages ("advertising.host_ads").
  SectionReader(const nlohmann::json& root, const char* section, const std::string& origin, std::string path = "")
      : origin_(origin), section_(path.empty() ? section : std::move(path)) {
    // An absent or null section leaves object_ null, so later reads find nothing and the defaults
    // stand. Only a section of another type is a fault.
    auto it = root.find(section);
    if (it == root.end() || it->is_null()) return;
    if (!it->is_object()) {
      Fail(nullptr, "an object");
      return;
    }
    // Points into the caller's document instead of copying it, so the document must outlive the
    // reader.
    object_ = &*it;
  }

  void Text(const char* key, std::string& out) {
    if (const nlohmann::json* v = Find(key)) {
      if (v->is_string()) out = v->get<std::string>();
      else Fail(key, "a text");
    }
  }
  // A number within [min, max].
  void Number(const char* key, float& out, float min, float max) {
    // Both bounds are inclusive: a fill_rate of 1 passes and 1.5 is refused.
    if (const nlohmann::json* v = Find(key)) {
      if (v->is_number() && v->get<double>() >= min && v->get<double>() <= max) out = v->get<float>();
      else Fail(key, "a number from " + Format(min) + " to " + Format(max));
    }
  }
  void Whole(const char* key, int& out, int min, int max) {
    if (const nlohmann::json* v = Find(key)) {
      // 5.0 is refused because it is parsed as a floating-point number. The range is checked as
      // long long before narrowing, so 4294967301 is refused instead of wrapping to 5.
      if (v->is_number_integer() && v->get<long long>() >= min && v->get<long long>() <= max) out = v->get<int>();
      else Fail(key, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    }
  }
  // A nested object of this section.
  SectionReader Child(const char* key) {
    // When the parent section is missing, the child searches this empty object, finds nothing and
    // keeps its defaults without a fault.
    static const nlohmann::json kEmpty = nlohmann::json::object();
    return SectionReader(object_ ? *object_ : kEmpty, key, origin_, section_ + "." + key);
  }
  // A child records faults only in itself, so they are lost unless merged back. A fault the parent
  // already holds wins.
  void Merge(const SectionReader& child) {
    if (child.error_ && !error_) error_ = child.error_;
  }
  const std::optional<engine::Error>& error() const { return error_; }

 private:
  const nlohmann::json* Find(const char* key) const {
    if (!object_) return nullptr;
    auto it = object_->find(key);
    return it == object_->end() || it->is_null() ? nullptr : &*it;
  }
  // A countdown_seconds of 61 under host_ads is reported as
  // "advertising.host_ads.countdown_seconds" must be a whole number from 0 to 60, with the origin
  // in front. A null key blames the section itself.
  void Fail(const char* key, const std::string& kind) {
    if (error_) return;
    std::string where = key ? section_ + "." + key : section_;
    error_ = engine::Error{origin_ + ": \"" + where + "\" must be " + kind};
  }
  // Streamed because std::to_string would print 3600 as 3600.000000 in the message.
  static std::string Format(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
  }

  std::string origin_;
  std::string section_;
  const nlohmann::json* object_ = nullptr;
  std::optional<engine::Error> error_;
};

}  // namespace

// A faulty key leaves its field at the default and reading goes on to the end of the section,
// where the error is checked. Unknown keys are ignored.
engine::Result<MonetisationSettings> MonetisationSettings::Parse(const nlohmann::json& root,
                                                                 const std::string& origin) {
  if (!root.is_object()) return engine::Error{origin + ": must hold a JSON object"};
  MonetisationSettings s;

  SectionReader ads(root, "advertising", origin);
  ads.Text("mediation_sdk_key", s.mediationSdkKey);
  ads.Text("rewarded_ad_unit_id", s.rewardedAdUnitId);
  ads.Text("platform", s.adPlatform);
  SectionReader video = ads.Child("rewarded_simulator");
  RewardedSimulatorSettings& v = s.rewardedSimulator;
  video.Number("init_seconds", v.initSeconds, 0, 3600);
  video.Number("load_seconds", v.loadSeconds, 0, 3600);
  video.Number("fill_rate", v.fillRate, 0, 1);
  video.Number("display_fail_rate", v.displayFailRate, 0, 1);
  video.Number("video_seconds", v.videoSeconds, 0, 3600);
  video.Number("auto_close_seconds", v.autoCloseSeconds, -1, 3600);
  ads.Merge(video);
  SectionReader host = ads.Child("host_ads");
  HostAdSettings& h = s.hostAds;
  host.Number("load_seconds", h.loadSeconds, 0, 3600);
  host.Number("fill_rate", h.fillRate, 0, 1);
  host.Whole("countdown_seconds", h.countdownSeconds, 0, 60);
  host.Number("auto_close_seconds", h.autoCloseSeconds, -1, 3600);
  ads.Merge(host);
  if (ads.error()) return *ads.error();

  SectionReader wall(root, "offer_wall", origin);
  wall.Text("app_id", s.offerWall.appId);
  wall.Text("security_token", s.offerWall.securityToken);
  wall.Text("postback_url", s.offerWall.postbackUrl);
  wall.Text("postback_secret", s.offerWall.postbackSecret);
  if (wall.error()) return *wall.error();

  SectionReader social(root, "social", origin);
  social.Text("app_id", s.socialAppId);
  if (social.error()) return *social.error();
  return s;
}

engine::Result<MonetisationSettings> MonetisationSettings::Load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return MonetisationSettings{};
  std::ifstream in(file, std::ios::binary);
  if (!in) return engine::Error{file.string() + ": cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, bad text yields a discarded value instead of a throw. An empty file
  // therefore ends as an error, unlike a missing one.
  nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return engine::Error{file.string() + ": not valid JSON"};
  auto parsed = Parse(root, file.string());
  // Needs the parsed values, so it follows Parse. A mode of 0644 has group and other bits set and
  // is narrowed; 0600 has none and is left alone.
  if (parsed && parsed.value().HasSecrets()) {
    // The file holds secrets: nobody but its owner may read it.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
      ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
    }
  }
  return parsed;
}

// The ids and the postback URL do not count, so a file holding only those keeps its permissions.
bool MonetisationSettings::HasSecrets() const {
  return !mediationSdkKey.empty() || !offerWall.securityToken.empty() || !offerWall.postbackSecret.empty();
}

const MonetisationSettings& MonetisationSettings::Current() {
  return SingletonInstance<CurrentMonetisationSettings>::Instance().settings;
}

// Assigns into the held object, so a reference obtained earlier from Current sees the new values.
void MonetisationSettings::SetCurrent(MonetisationSettings settings) {
  SingletonInstance<CurrentMonetisationSettings>::Instance().settings = std::move(settings);
}

}  // namespace pellumo
