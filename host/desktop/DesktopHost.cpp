/*
 * Answers the game's host calls on the desktop. Install loads the settings, has Create build the
 * host and registers it with NativeCallUtil; Call then finds the handler by name in one table and
 * passes it the argument list. Handlers read their arguments through TextArg and IntArg, which log
 * a bad one and carry on with an empty text or 0. Analytics, attribution and anti-spam calls
 * become lines in a log file through Record, as do ad calls while no ad service is set.
 */
#include "host/desktop/DesktopHost.h"

#include <chrono>

#include "core/state/AppSettings.h"
#include "core/boot/Debug.h"
#include "core/state/PlatformServices.h"
#include "engine/platform/Haptics.h"
#include "engine/services/UrlOpener.h"
#include "engine/services/UserDataDir.h"
#include "engine/services/WallClock.h"

#ifndef PELLUMO_VERSION
#error "PELLUMO_VERSION must be defined by the build (host/CMakeLists.txt)"
#endif

namespace pellumo {

namespace {

using Json = nlohmann::ordered_json;

// An argument the host expects as text; a missing or different one is a caller's mistake,
// logged and read as "".
std::string TextArg(const std::vector<HostValue>& args, size_t i, std::string_view method) {
  if (i < args.size())
    if (const auto* s = std::get_if<std::string>(&args[i])) return *s;
  // The index counts from 0 and the message from 1: a bad args[0] is reported as argument 1.
  Debug::LogError("host call>>>>>>" + std::string(method) + " wants a text as argument " + std::to_string(i + 1));
  return {};
}

// Takes either integer width; anything else, a number written as text included, is logged and read
// as 0.
int IntArg(const std::vector<HostValue>& args, size_t i, std::string_view method) {
  if (i < args.size()) {
    if (const auto* v = std::get_if<int>(&args[i])) return *v;
    if (const auto* v = std::get_if<int64_t>(&args[i])) return static_cast<int>(*v);
  }
  Debug::LogError("host call>>>>>>" + std::string(method) + " wants a number as argument " + std::to_string(i + 1));
  return 0;
}

// Percent-encodes everything but the unreserved characters (and '@' when `keepAt`).
std::string PercentEncode(std::string_view text, bool keepAt) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Plain char may be signed; without the cast a byte from 0x80 up could give a negative index
    // into kHex.
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~' || (keepAt && c == '@');
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      // High half first, then low: a space (0x20) becomes %20. Text in UTF-8 is encoded byte by
      // byte, so a two-byte character gives two such groups.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

int64_t UnixMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(engine::WallClock::Default().Now().time_since_epoch()).count();
}

}  // namespace

engine::Result<std::shared_ptr<DesktopHost>> DesktopHost::Create(const AppSettings& settings,
                                                                 const std::filesystem::path& dataDir,
                                                                 bool debugFlag) {
  auto keys = HostKeys::Load(settings, dataDir);
  if (!keys) return keys.error();
  Options o;
  o.keys = keys.value();
  // Either source can switch debug on and neither can switch it off: a false flag leaves a true
  // setting true.
  o.debug = settings.debug || debugFlag;
  o.referrers = settings.referrers;
  o.analyticsFile = dataDir / kAnalyticsFileName;
  return std::make_shared<DesktopHost>(std::move(o));
}

// Everything that can fail comes first. Current settings, data folder and host are changed only
// after both loads succeed, so an error leaves them as they were.
engine::Result<std::shared_ptr<DesktopHost>> DesktopHost::Install(std::filesystem::path dataDir, bool debugFlag) {
  if (dataDir.empty()) dataDir = engine::DefaultUserDataDir();
  auto settings = AppSettings::Load(dataDir / AppSettings::kFileName);
  if (!settings) return settings.error();
  auto host = Create(settings.value(), dataDir, debugFlag);
  if (!host) return host.error();
  // The settings are moved away only now, because Create had to read them. The host is registered
  // last, when the settings and folder its calls may need are in place.
  AppSettings::SetCurrent(std::move(settings).value());
  PlatformServices::options().dataDir = dataDir;
  NativeCallUtil::Instance().SetHost(host.value());
  return host;
}

// The later members are built from options_ and not from the parameter, which has been moved from.
// Members are initialised in the order of their declaration, so options_ must stay declared ahead
// of cipher_, signer_ and log_.
DesktopHost::DesktopHost(Options options)
    : options_(std::move(options)),
      cipher_(options_.keys.bodyKey),
      signer_(options_.keys.tkKey),
      log_(options_.analyticsFile) {
  // The build's version is only a fallback; a name given in the options wins.
  if (options_.versionName.empty()) options_.versionName = PELLUMO_VERSION;
}

// Built once, on the first use. A new host method needs its handler and an entry here, under the
// exact name the game calls.
const std::vector<std::pair<std::string_view, DesktopHost::Method>>& DesktopHost::Methods() {
  static const std::vector<std::pair<std::string_view, Method>> methods = {
      {"encryption", &DesktopHost::Encryption},
      {"isDebug", &DesktopHost::IsDebug},
      {"getVersionName", &DesktopHost::GetVersionName},
      {"getTKString", &DesktopHost::GetTKString},
      {"getReferrers", &DesktopHost::GetReferrers},
      {"reportEvent", &DesktopHost::ReportEvent},
      {"sendAttribution", &DesktopHost::SendAttribution},
      {"initAttributionSDK", &DesktopHost::InitAttributionSDK},
      {"startByAntiSpamSdk", &DesktopHost::StartByAntiSpamSdk},
      {"loginByAntiSpamSdk", &DesktopHost::LoginByAntiSpamSdk},
      {"initAdSDK", &DesktopHost::InitAdSDK},
      {"showAd", &DesktopHost::ShowAd},
      {"hideAd", &DesktopHost::HideAd},
      {"preloadAd", &DesktopHost::PreloadAd},
      {"share", &DesktopHost::Share},
      {"contactUs", &DesktopHost::ContactUs},
      {"shock", &DesktopHost::Shock},
  };
  return methods;
}

// Names must match exactly, case included. An unknown one is logged and gets a default HostValue,
// the same answer that handlers with nothing to return give.
HostValue DesktopHost::Call(std::string_view method, const std::vector<HostValue>& args) {
  for (const auto& [name, handler] : Methods())
    if (name == method) return (this->*handler)(args);
  Debug::LogError("host has no method>>>>>>" + std::string(method));
  return {};
}

// The time and method lead each line and the fields follow in the order given, since ordered_json
// keeps insertion order. A field called "time_ms" or "method" would overwrite the leading one.
void DesktopHost::Record(std::string_view method, Json fields) {
  Json line;
  line["time_ms"] = UnixMillis();
  line["method"] = method;
  for (auto& [key, value] : fields.items()) line[key] = std::move(value);
  // A failed write is reported, and the host call still goes on.
  if (!log_.Append(line)) Debug::LogError("analytics log not written>>>>>>" + log_.File().string());
  // By default dump throws on text that is not valid UTF-8; the replace handler puts a substitute
  // character there, so a caller's odd bytes cannot break the logging.
  Debug::Log("host>>>>>>" + line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool DesktopHost::OpenUrl(const std::string& url) {
  // An opener from the options replaces the engine's, and then no running engine is needed.
  if (options_.openUrl) return options_.openUrl(url);
  return engine::Engine::Get().System<engine::UrlOpener>().Open(url);
}

HostValue DesktopHost::Encryption(const Args& args) {
  // The plain text is the request record, token and all: only its size is ever logged.
  const std::string json = TextArg(args, 0, "encryption");
  Debug::Log("host>>>>>>encryption of " + std::to_string(json.size()) + " bytes");
  return cipher_.Encrypt(json);
}

HostValue DesktopHost::IsDebug(const Args&) { return options_.debug; }

HostValue DesktopHost::GetVersionName(const Args&) { return options_.versionName; }

HostValue DesktopHost::GetTKString(const Args&) {
  // The id is fetched anew for each signature; a source given in the options takes the place of
  // the platform's.
  const std::string deviceId = options_.deviceId ? options_.deviceId() : PlatformServices::Get().DeviceId();
  return signer_.Sign(deviceId);
}

HostValue DesktopHost::GetReferrers(const Args&) { return options_.referrers; }

HostValue DesktopHost::ReportEvent(const Args& args) {
  Record("reportEvent", {{"category", TextArg(args, 0, "reportEvent")},
                         {"event", TextArg(args, 1, "reportEvent")},
                         {"param", TextArg(args, 2, "reportEvent")}});
  return {};
}

HostValue DesktopHost::SendAttribution(const Args& args) {
  // The double braces make an object: the JSON library reads a list of pairs that begin with text
  // as keys and values.
  Record("sendAttribution", {{"event", TextArg(args, 0, "sendAttribution")}});
  return {};
}

HostValue DesktopHost::InitAttributionSDK(const Args& args) {
  Record("initAttributionSDK", {{"user_id", IntArg(args, 0, "initAttributionSDK")}});
  return {};
}

HostValue DesktopHost::StartByAntiSpamSdk(const Args& args) {
  Record("startByAntiSpamSdk", {{"app", TextArg(args, 0, "startByAntiSpamSdk")},
                                {"user_id", IntArg(args, 1, "startByAntiSpamSdk")},
                                {"channel", TextArg(args, 2, "startByAntiSpamSdk")}});
  return {};
}

HostValue DesktopHost::LoginByAntiSpamSdk(const Args& args) {
  Record("loginByAntiSpamSdk", {{"user_id", IntArg(args, 0, "loginByAntiSpamSdk")}});
  return {};
}

HostValue DesktopHost::InitAdSDK(const Args& args) {
  const std::string userId = TextArg(args, 0, "initAdSDK");
  // An ad service takes the call over entirely, and nothing is recorded here.
  if (ads_) {
    ads_->InitAdSDK(userId);
  } else {
    Record("initAdSDK", {{"user_id", userId}});
  }
  return {};
}

HostValue DesktopHost::ShowAd(const Args& args) {
  const std::string name = TextArg(args, 0, "showAd"), type = TextArg(args, 1, "showAd");
  if (ads_) {
    ads_->ShowAd(name, type);
  } else {
    // Without a service the show is only logged. No result is sent from here, so the caller hears
    // of neither a load nor a close.
    Record("showAd", {{"ad_name", name}, {"ad_type", type}});
  }
  return {};
}

HostValue DesktopHost::HideAd(const Args& args) {
  const std::string name = TextArg(args, 0, "hideAd"), type = TextArg(args, 1, "hideAd");
  if (ads_) {
    ads_->HideAd(name, type);
  } else {
    Record("hideAd", {{"ad_name", name}, {"ad_type", type}});
  }
  return {};
}

HostValue DesktopHost::PreloadAd(const Args& args) {
  const std::string name = TextArg(args, 0, "preloadAd"), type = TextArg(args, 1, "preloadAd");
  if (ads_) {
    ads_->PreloadAd(name, type);
  } else {
    Record("preloadAd", {{"ad_name", name}, {"ad_type", type}});
  }
  return {};
}

HostValue DesktopHost::Share(const Args& args) {
  const std::string url = TextArg(args, 0, "share");
  // The link is opened before the record is written, so that the line can hold the outcome. The
  // answer says whether the link opened, not whether anything was posted; title, text and channel
  // go only into the log.
  const bool shared = OpenUrl(url);
  Record("share", {{"url", url},
                   {"title", TextArg(args, 1, "share")},
                   {"text", TextArg(args, 2, "share")},
                   {"channel", IntArg(args, 3, "share")},
                   {"shared", shared}});
  return shared;
}

HostValue DesktopHost::ContactUs(const Args& args) {
  const int userId = IntArg(args, 0, "contactUs");
  const std::string address = TextArg(args, 1, "contactUs");
  // Subject and body are encoded so that a space or '&' cannot break the link: for user 42 the
  // body is "User%20id%3A%2042". The address keeps its '@'.
  const std::string link = "mailto:" + PercentEncode(address, true) + "?subject=" +
                           PercentEncode("Pellumo support", false) + "&body=" +
                           PercentEncode("User id: " + std::to_string(userId), false);
  OpenUrl(link);
  return {};
}

HostValue DesktopHost::Shock(const Args&) {
  ++shockCount_;
  // A vibrate function in the options stands in for the device. Each call raises shockCount_, but
  // only a pulse that reports true raises rumbleCount_: three calls with one success give 3 and 1.
  const bool rumbled = options_.vibrate ? options_.vibrate() : PlatformServices::Get().Haptic().Pulse();
  if (rumbled) ++rumbleCount_;
  return {};
}

}  // namespace pellumo
