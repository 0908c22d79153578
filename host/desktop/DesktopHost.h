#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/hostcalls/NativeCallUtil.h"
#include "engine/base/Result.h"
#include "host/HostAds.h"
#include "host/desktop/HostEventLog.h"
#include "host/desktop/HostKeys.h"

namespace pellumo {

struct AppSettings;

// The host application on a desktop: every host method of NativeCallUtil, done for real where a
// desktop can and recorded where it cannot.
//
//   encryption           XChaCha20-Poly1305-IETF under the body key, base64 of nonce + ciphertext
//   getTKString          lowercase hex HMAC-SHA256 of the device identifier under the tk key
//   isDebug              the settings' "debug" or the command line's flag
//   getVersionName       the build's version
//   getReferrers         the settings' "referrers" ("" by default)
//   reportEvent, sendAttribution, initAttributionSDK, startByAntiSpamSdk, loginByAntiSpamSdk
//                        one JSON line each in the analytics log of the user data directory
//   initAdSDK, showAd, hideAd, preloadAd
//                        the ad service (HostAds) when one is set, else recorded like the above
//   share                opens the shared address with the URL opener; true when it was opened
//   contactUs            opens a mailto: link to the support address with the player's id
//   shock                a short rumble on a haptic device when there is one, else nothing
//
// Keys are never logged and never written anywhere by the host. Main thread only.
class DesktopHost : public IHostActivity {
 public:
  static constexpr const char* kAnalyticsFileName = "analytics.jsonl";

  struct Options {
    HostKeys keys;
    bool debug = false;
    std::string referrers;
    std::string versionName;  // empty: the build's version
    std::filesystem::path analyticsFile;
    // The platform, replaceable in tests; empty: the running engine's services (device id from
    // the player's store, the URL opener, the haptics service).
    std::function<std::string()> deviceId;
    std::function<bool(const std::string& url)> openUrl;
    std::function<bool()> vibrate;  // true when something rumbled
  };

  // A host for this installation: keys as HostKeys::Load finds them, the analytics log in
  // `dataDir`, debug when the settings or `debugFlag` say so.
  static engine::Result<std::shared_ptr<DesktopHost>> Create(const AppSettings& settings,
                                                             const std::filesystem::path& dataDir, bool debugFlag);

  // What the client program does before its scene starts: reads `dataDir`/settings.json into
  // AppSettings::Current(), points the platform services at `dataDir` (empty: the default user
  // data directory) and installs a host made by Create as NativeCallUtil's host.
  static engine::Result<std::shared_ptr<DesktopHost>> Install(std::filesystem::path dataDir, bool debugFlag);

  explicit DesktopHost(Options options);

  HostValue Call(std::string_view method, const std::vector<HostValue>& args) override;

  // The ad service; null records the ad calls instead.
  void SetAds(std::shared_ptr<HostAds> ads) { ads_ = std::move(ads); }

  // What the host recorded this run, oldest first (also in the analytics log).
  const std::vector<nlohmann::ordered_json>& Recorded() const { return log_.Lines(); }
  const std::filesystem::path& AnalyticsFile() const { return log_.File(); }
  // Vibrations asked for, and how many of them rumbled.
  int shockCount() const { return shockCount_; }
  int rumbleCount() const { return rumbleCount_; }

 private:
  using Args = std::vector<HostValue>;
  using Method = HostValue (DesktopHost::*)(const Args&);
  static const std::vector<std::pair<std::string_view, Method>>& Methods();

  HostValue Encryption(const Args& args);
  HostValue IsDebug(const Args& args);
  HostValue GetVersionName(const Args& args);
  HostValue GetTKString(const Args& args);
  HostValue GetReferrers(const Args& args);
  HostValue ReportEvent(const Args& args);
  HostValue SendAttribution(const Args& args);
  HostValue InitAttributionSDK(const Args& args);
  HostValue StartByAntiSpamSdk(const Args& args);
  HostValue LoginByAntiSpamSdk(const Args& args);
  HostValue InitAdSDK(const Args& args);
  HostValue ShowAd(const Args& args);
  HostValue HideAd(const Args& args);
  HostValue PreloadAd(const Args& args);
  HostValue Share(const Args& args);
  HostValue ContactUs(const Args& args);
  HostValue Shock(const Args& args);

  void Record(std::string_view method, nlohmann::ordered_json fields);
  bool OpenUrl(const std::string& url);

  Options options_;
  wire::BodyCipher cipher_;
  wire::TkSigner signer_;
  HostEventLog log_;
  std::shared_ptr<HostAds> ads_;
  int shockCount_ = 0;
  int rumbleCount_ = 0;
};

}  // namespace pellumo
