#pragma once

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/base/Handle.h"
#include "engine/scene/Node.h"
#include "host/HostAds.h"
#include "host/MonetisationSettings.h"

namespace pellumo {

// The desktop host's own advertisements: what the host methods "initAdSDK", "showAd", "hideAd"
// and "preloadAd" reach. It serves the splash ("open_int"), the interstitials (types with
// "int") and the native cards (types with "card") as panels of its own on the host layer, with
// the loading time and fill rate of its settings, and answers as a phone's host does, by the
// messages to Main:
//   - a full-screen ad: OnAdLoadSuccessCallback(name) when it has loaded, OnAdCallback("name,1")
//     when the viewer closed it, or OnAdCallback("name,0") when there was none to show; a
//     splash also sends OnSkipSplashAd when it ends;
//   - a card: OnAdLoadSuccessCallback(name) when it appears in the card area, or
//     OnAdCallback("name,0") when there was none. A card shown is not an outcome anyone waits
//     for, so it sends no OnAdCallback that could end a full-screen ad's wait.
// A second full-screen request while one is loading or shown is refused (result 0); a card
// request replaces the card in the area. Messages go out from the services stage of a later
// frame, never from inside the host call.
//
// Tests script the fills (ScriptFills) and close ads as the viewer would (CloseFullScreen, or a
// tap on the panel's close button).
class DesktopAdService final : public engine::EngineSystem, public HostAds {
 public:
  enum class Kind { kSplash, kInterstitial, kCard, kUnsupported };
  static Kind KindOf(std::string_view adType);

  explicit DesktopAdService(engine::EngineContext& engine);
  ~DesktopAdService() override;

  void Configure(const HostAdSettings& settings) { settings_ = settings; }
  const HostAdSettings& settings() const { return settings_; }
  // Whether the next requests (shows and preloads, in order) get an ad, ahead of the fill rate.
  void ScriptFills(bool filled, int count = 1);

  // What the desktop host activity hands its ad methods to: the service of whichever engine is
  // running at the time of the call (none: the call is dropped).
  static std::shared_ptr<HostAds> ForRunningEngine();

  // ---- Host methods ----
  void InitAdSDK(const std::string& userId) override;
  void ShowAd(const std::string& adName, const std::string& adType) override;
  void HideAd(const std::string& adName, const std::string& adType) override;
  void PreloadAd(const std::string& adName, const std::string& adType) override;

  // ---- What is on screen ----
  const std::string& fullScreenAd() const { return fullScreenName_; }  // "" when none is shown
  const std::string& cardAd() const { return cardName_; }
  engine::Node* fullScreenNode() const { return fullScreen_.Get(); }
  engine::Node* cardNode() const { return card_.Get(); }
  bool isLoading(std::string_view adName) const;
  bool isPreloaded(std::string_view adName, std::string_view adType) const;
  const std::string& userId() const { return userId_; }
  int clicks() const { return clicks_; }

  // Ends the full-screen ad as its close button would (ignored before the button appears).
  void CloseFullScreen();

 private:
  struct Request {
    std::string name;
    std::string type;
    Kind kind = Kind::kUnsupported;
    bool preload = false;
    bool filled = true;
    float wait = 0;  // real seconds left until it is decided
  };

  void Tick();
  void Decide(const Request& request);
  void PresentFullScreen(const Request& request);
  void PresentCard(const Request& request);
  void OnFullScreenClosed(const std::string& name, Kind kind, bool clicked);
  void RemoveCard();
  bool NextFill();
  // Queues a host message for the next services stage.
  void Post(std::function<void()> message);
  static void SendAdCallback(const std::string& name, int result);
  static void SendLoadSuccess(const std::string& name);

  engine::EngineContext& engine_;
  engine::FrameLoop::HookId hook_ = 0;
  HostAdSettings settings_;
  std::deque<bool> scriptedFills_;
  std::vector<Request> requests_;
  std::vector<std::function<void()>> outbox_;
  std::set<std::string> preloaded_;  // name + "|" + type
  std::string userId_;

  std::string fullScreenName_;
  engine::Handle<engine::Node> fullScreen_;
  bool fullScreenBusy_ = false;  // loading or shown
  std::string cardName_;
  engine::Handle<engine::Node> card_;
  int shownCount_ = 0;  // rotates the creatives
  int clicks_ = 0;
};

}  // namespace pellumo
