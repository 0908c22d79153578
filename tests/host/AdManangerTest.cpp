// The advertising manager over the desktop stand-ins: the scripted rewarded-video SDK and the
// host's own ads, reached through the host methods as a phone's host would be.

#include <gtest/gtest.h>

#include <memory>

#include "SceneFixture.h"
#include "tests/support/RecordingHost.h"
#include "core/util/CommonUtil.h"
#include "core/panels/LoadingPanel.h"
#include "core/panels/ModuleManager.h"
#include "core/state/PlayerStateManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/util/SoundManager.h"
#include "host/AdMananger.h"
#include "host/MonetisationSettings.h"
#include "host/desktop/DesktopAdService.h"
#include "host/desktop/RewardedVideoSimulator.h"
#include "protocol/wire/AdBannerConfig.h"

using namespace pellumo;
using Sim = RewardedVideoSimulator;

namespace {

// Drives AdMananger through the fixture's simulated clock and checks what comes out at three
// places: the calls recorded by the host, the request counts of the scripted video SDK, and the
// outcome events gathered in outcomes_. A request leaves through ShowAd, goes either to the SDK or
// to the host, and the host's answers return through Main::hooks() into the manager's callbacks.
// The waits in the tests are picked to fall just before or just after the durations configured in
// SetUp and the manager's ten-second time-out, so changing either side means recomputing them.
constexpr const char* kUnit = "00aa11bb22cc33dd";

// The host activity of the tests: records every call and hands the ad methods to the desktop
// host's ad service, as the desktop host does.
class AdHost : public testsupport::RecordingHost {
 public:
  // Records first and forwards second, so a test can look the call up even if the ad service
  // answers at once. The returned value is the recorder's; the ad service's part has no result.
  HostValue Call(std::string_view method, const std::vector<HostValue>& args) override {
    HostValue result = RecordingHost::Call(method, args);
    // A missing argument becomes an empty string, but an argument that is there must hold a
    // string: std::get throws for any other alternative.
    auto text = [&](size_t i) { return i < args.size() ? std::get<std::string>(args[i]) : std::string(); };
    if (method == "initAdSDK") ads_->InitAdSDK(text(0));
    if (method == "showAd") ads_->ShowAd(text(0), text(1));
    if (method == "hideAd") ads_->HideAd(text(0), text(1));
    if (method == "preloadAd") ads_->PreloadAd(text(0), text(1));
    return result;
  }

 private:
  // Fetched while the host is being constructed, so SetUp makes the host only after
  // SceneFixture::SetUp.
  std::shared_ptr<HostAds> ads_ = DesktopAdService::ForRunningEngine();
};

// Gives each test short, known durations: the SDK is ready after 0.1 s, a video loads in 1 s and
// runs 5 s, a host ad loads in 0.5 s and counts down 3 s.
class AdManangerTest : public hosttest::SceneFixture {
 protected:
  void SetUp() override {
    // Has to come first: settings, host, hooks or listeners put in place before this reset would
    // be lost with the old instances.
    SceneFixture::SetUp();  // resets every single instance, the settings' too
    MonetisationSettings settings;
    settings.mediationSdkKey = "test-sdk-key";
    settings.rewardedAdUnitId = kUnit;
    settings.adPlatform = "desktop";
    MonetisationSettings::SetCurrent(settings);
    host_ = std::make_shared<AdHost>();
    NativeCallUtil::Instance().SetHost(host_);

    sdk_ = &engine_->System<Sim>();
    RewardedSimulatorSettings video;
    video.initSeconds = 0.1f;
    video.loadSeconds = 1.0f;
    video.videoSeconds = 5.0f;
    sdk_->Configure(video);
    ads_ = &engine_->System<DesktopAdService>();
    HostAdSettings hostAds;
    hostAds.loadSeconds = 0.5f;
    hostAds.countdownSeconds = 3;
    ads_->Configure(hostAds);

    AdMananger& m = AdMananger::Instance();
    m.SetRewardedSdk(sdk_);
    // The manager gets a pointer to the fixture's own config_, so a test that changes a switch or
    // a limit there affects the very next request without setting anything again.
    m.SetAdBannerConfigSource([this] { return &config_; });
    // The way back from the host: without these two hooks a host ad would be requested, but its
    // result would not reach the manager and no outcome would be recorded.
    Main::hooks().onAdCallback = [](const std::string& name, int result) { AdMananger::Instance().OnAdCallback(name, result); };
    Main::hooks().onAdLoadSuccess = [](const std::string& name) { AdMananger::Instance().OnAdLoadSuccessCallback(name); };
    for (EventType type : {EventType::AD_DISPLAY_SUCCESS, EventType::AD_DISPLAY_FAIL, EventType::AD_SUCCESS_CALLBACK}) {
      // Keeps outcomes in the order they are announced, as "AD_DISPLAY_FAIL PellumoGame_Revive".
      // An event that carries no string shows up as "?" instead of being dropped, so a comparison
      // fails visibly.
      m.AddEventListener(type, EventListener([this, type](const BaseEvent& e) {
        const std::string* name = e.Get<std::string>();
        outcomes_.push_back(std::string(ToText(type)) + " " + (name ? *name : "?"));
      }));
    }
  }
  // The default covers AD_SUCCESS_CALLBACK, the third of the types SetUp listens to; a further
  // type added there needs its own case here or it would be logged under that name.
  static const char* ToText(EventType type) {
    switch (type) {
      case EventType::AD_DISPLAY_SUCCESS: return "AD_DISPLAY_SUCCESS";
      case EventType::AD_DISPLAY_FAIL: return "AD_DISPLAY_FAIL";
      default: return "AD_SUCCESS_CALLBACK";
    }
  }

  // InitSDK and the SDK's first load, answered as scripted (an ad by default).
  void StartAds() {
    AdMananger::Instance().InitSDK();
    // 0.2 s covers the 0.1 s initialisation and 1.1 s the 1 s load, so a video is ready afterwards
    // unless the test scripted the load otherwise beforehand.
    RunSeconds(0.2f + 1.1f);
    // Drops the initialisation call and the reports of the first load, so tests compare only what
    // their own requests caused.
    host_->calls.clear();
  }
  // Hands over the outcomes and leaves the list empty, so each check sees only what happened since
  // the previous one.
  std::vector<std::string> Take() { return std::exchange(outcomes_, {}); }
  // The attr of each ga_ad report since the last call, as "attr id way".
  std::vector<std::string> TakeAdReports() {
    // For a call holding "attr=request&id=PellumoGame_Revive&way=1" the entry is "request
    // PellumoGame_Revive 1". In the expectations below way is 1 for the steps of a video a player
    // asked for and 0 for loads in the background.
    std::vector<std::string> out;
    for (const std::string& call : host_->CallsOf("reportEvent")) {
      auto field = [&](const std::string& key) {
        // A plain substring search for the first "key=", so a key must not also be the tail of an
        // earlier one in the text. A field that is absent reads "-".
        size_t at = call.find(key + "=");
        if (at == std::string::npos) return std::string("-");
        at += key.size() + 1;
        return call.substr(at, call.find_first_of("&)", at) - at);
      };
      out.push_back(field("attr") + " " + field("id") + " " + field("way"));
    }
    // Clears every recorded call, not just the reports; check showAd or other calls before calling
    // this.
    host_->calls.clear();
    return out;
  }
  bool CoverShown() {
    return ModuleManager::Instance().ModuleIsShow(ModuleType::LoadingPanel);
  }
  bool CoverCaptionShown() {
    // The panel may not exist yet, which counts as no caption.
    auto* cover = ModuleManager::Instance().Get<LoadingPanel>(ModuleType::LoadingPanel);
    return cover && cover->captionShown();
  }
  void PlayMusic() {
    SoundManager::Instance().PlayMusic("bg");
    // A failed ASSERT in a helper returns from the helper only; the calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(SoundManager::Instance().IsPlayingMusic()) << "the test needs the music playing";
  }

  // Read by the manager through the source set in SetUp, at its default values until a test
  // changes it.
  wire::AdBannerConfig config_;
  std::shared_ptr<AdHost> host_;
  // Both pointers refer to systems that belong to the engine; the fixture sets them in SetUp and
  // doesn't delete them.
  Sim* sdk_ = nullptr;
  DesktopAdService* ads_ = nullptr;
  std::vector<std::string> outcomes_;
};

TEST_F(AdManangerTest, InitSdkStartsTheSdkWithItsKeyTellsTheHostAndLoadsTheFirstVideo) {
  PlayerStateManager::Instance().SetUserId(4711);
  AdMananger::Instance().InitSDK();
  EXPECT_EQ(host_->CallsOf("initAdSDK"), std::vector<std::string>{"initAdSDK(4711)"});
  EXPECT_EQ(AdMananger::Instance().MediationSdkKey(), "test-sdk-key");
  EXPECT_EQ(sdk_->loadRequests(), 0) << "the first load waits for the SDK's initialised notice";
  // Past the 0.1 s initialisation but well short of the load's end at about 1.1 s, so the request
  // is reported and the fill is not yet.
  RunSeconds(0.2f);
  EXPECT_EQ(sdk_->loadRequests(), 1);
  EXPECT_EQ(TakeAdReports(), std::vector<std::string>{"request PellumoGame_SignReward 0"});
  // Brings the clock to 1.2 s, just after the video has arrived.
  RunSeconds(1.0f);
  EXPECT_EQ(TakeAdReports(), std::vector<std::string>{"fill PellumoGame_SignReward 0"});
  EXPECT_TRUE(sdk_->IsRewardedAdReady(kUnit));
}

// The gate column of the format table, written out: which switches each format needs.
TEST_F(AdManangerTest, EveryFormatIsGatedByItsSwitches) {
  struct Gate {
    AdType type;
    bool card, interstitial, exit;
  };
  const Gate gates[] = {
      {AdType::open_int, false, false, false},      {AdType::reward, false, false, false},
      {AdType::main_card, false, false, false},     {AdType::result_card, true, false, false},
      {AdType::slots_card, true, false, false},     {AdType::common_card, true, false, false},
      {AdType::game_level_int, false, true, false}, {AdType::slots_level_int, false, true, false},
      {AdType::supply_int, false, true, false},     {AdType::pkhome_card, true, false, false},
      {AdType::pkresult_card, true, false, false},  {AdType::slotresult_card, true, false, false},
      {AdType::exittip_card, true, false, false},   {AdType::fightend_int, false, true, false},
      {AdType::exitgame_int, false, true, true},    {AdType::exitslots_int, false, true, true},
      {AdType::teaser_int, false, true, false},     {AdType::teaser_card, true, false, false},
  };
  // A format added to AdType without a row in this table fails here, so its gate can't go
  // untested.
  ASSERT_EQ(std::size(gates), kEnumTexts<AdType>.size());
  StartAds();
  for (const Gate& g : gates) {
    // Runs through all eight settings, one bit for each switch. For exitslots_int, 2
    // (interstitials only) must stay closed because the exit switch is off, while 6 (interstitials
    // and exit) opens it.
    for (int switches = 0; switches < 8; ++switches) {
      config_.isOpenCardAd = switches & 1 ? 1 : 0;
      config_.isOpenIntAd = switches & 2 ? 1 : 0;
      config_.isOpenExitAd = switches & 4 ? 1 : 0;
      const bool open = (!g.card || config_.isOpenCardAd) && (!g.interstitial || config_.isOpenIntAd) &&
                        (!g.exit || config_.isOpenExitAd);
      SCOPED_TRACE(CommonUtil::ToDescription(g.type) + " switches card/int/exit " + std::to_string(config_.isOpenCardAd) +
                   std::to_string(config_.isOpenIntAd) + std::to_string(config_.isOpenExitAd));
      EXPECT_EQ(AdTypeGateOpen(g.type, config_), open);
      host_->calls.clear();
      // Loads and shows are added together because a rewarded request may take either course,
      // depending on whether a video is ready.
      const int loads = sdk_->loadRequests() + sdk_->showRequests();
      AdMananger::Instance().ShowAd(AdName::PellumoGame_Supply, g.type, false, false);
      // A rewarded request goes to the SDK and the other formats to the host, so activity on
      // either side counts as having acted.
      const bool acted = !host_->calls.empty() || sdk_->loadRequests() + sdk_->showRequests() != loads;
      EXPECT_EQ(acted, open) << "a closed switch does nothing, reports nothing";
      if (open) {
        EXPECT_EQ(AdMananger::Instance().adType(), g.type);
      }
      // Let the host answer (a refusal or an ad) and end anything the request started.
      RunSeconds(0.6f);
      ads_->CloseFullScreen();
      RunSeconds(3.5f);
      ads_->CloseFullScreen();
      RunSeconds(0.1f);
      // A rewarded request may have a video on screen, which the host's close doesn't end; the 1.2
      // s after it leave time for the next 1 s load.
      if (g.type == AdType::reward) {
        sdk_->ViewerClose();
        RunSeconds(1.2f);
      }
    }
  }
  // The worked cases: a result card with cards off does nothing; the home card shows anyway;
  // the exit interstitial needs its own switch.
  config_ = {};
  config_.isOpenCardAd = 0;
  EXPECT_FALSE(AdTypeGateOpen(AdType::result_card, config_));
  EXPECT_TRUE(AdTypeGateOpen(AdType::main_card, config_));
  config_.isOpenIntAd = 1;
  config_.isOpenExitAd = 0;
  EXPECT_FALSE(AdTypeGateOpen(AdType::exitslots_int, config_));
}

TEST_F(AdManangerTest, ThreeTimedOutRequestsThenTheFourthGoesToTheHostAsSupplyInt) {
  config_.reward_load_fail = 3;
  // Scripted before StartAds, because the first load starts inside it; a video ready from that
  // load would be shown and nothing would time out.
  sdk_->ScriptLoads(Sim::LoadOutcome::kNoAnswer, 1);  // the first load
  StartAds();
  sdk_->ScriptLoads(Sim::LoadOutcome::kNoAnswer, 10);
  AdMananger& m = AdMananger::Instance();
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE("request " + std::to_string(i));
    m.ShowAd(AdName::PellumoGame_Revive, AdType::reward, true, true);
    EXPECT_TRUE(CoverShown());
    // 9.9 s and then 0.2 s bracket the ten-second time-out from both sides: silence at 9.9, a
    // failure by 10.1.
    RunSeconds(9.9f);
    EXPECT_TRUE(Take().empty()) << "no outcome before ten seconds";
    RunSeconds(0.2f);
    EXPECT_EQ(Take(), std::vector<std::string>{"AD_DISPLAY_FAIL PellumoGame_Revive"});
    EXPECT_EQ(m.rewardLoadFailCount(), i);
    EXPECT_FALSE(CoverShown());
    EXPECT_GE(PopMessageUtil::Instance().showingCount(), 1u) << "the not-ready toast";
    EXPECT_TRUE(host_->CallsOf("showAd").empty());
    host_->calls.clear();
  }
  const int sdkRequests = sdk_->showRequests() + sdk_->loadRequests();
  // The count stands at 3 and has reached the limit of 3, so this request changes both its route
  // and its format: reward becomes supply_int, under the same placement name.
  m.ShowAd(AdName::PellumoGame_Revive, AdType::reward, true, true);
  EXPECT_EQ(host_->CallsOf("showAd"), std::vector<std::string>{"showAd(PellumoGame_Revive, supply_int)"});
  EXPECT_EQ(m.rewardLoadFailCount(), 0) << "the count restarts";
  EXPECT_EQ(sdk_->showRequests() + sdk_->loadRequests(), sdkRequests) << "the SDK is not asked";

  // Longer than the ten-second time-out. The ad appeared after 0.5 s and announced
  // AD_SUCCESS_CALLBACK; AD_DISPLAY_SUCCESS comes only when it is closed.
  RunSeconds(12.0f);
  EXPECT_EQ(Take(), std::vector<std::string>{"AD_SUCCESS_CALLBACK PellumoGame_Revive"})
      << "no time-out for the host's interstitial: it is still on screen";
  ads_->CloseFullScreen();
  RunFrames(2);
  EXPECT_EQ(Take(), std::vector<std::string>{"AD_DISPLAY_SUCCESS PellumoGame_Revive"});
  EXPECT_FALSE(CoverShown());

  // Counting starts again: the next request goes to the SDK.
  host_->calls.clear();
  // The count is 0 again, below the limit of 3, so the host gets nothing.
  m.ShowAd(AdName::PellumoGame_Revive, AdType::reward, true, true);
  EXPECT_TRUE(host_->CallsOf("showAd").empty());
}

TEST_F(AdManangerTest, AFailureLimitOfZeroNeverFallsBackAndMinusOneAlways) {
  sdk_->ScriptLoads(Sim::LoadOutcome::kNoAnswer, 20);
  StartAds();
  AdMananger& m = AdMananger::Instance();
  struct Case {
    int limit;
    int timeouts;       // rewarded requests that time out first
    bool toTheHost;     // where the next request goes
  };
  // The two rows with limit 2 check the boundary: one time-out is still below it, two reach it. In
  // the row with -1 the first request must itself time out and count 1 before the next one goes to
  // the host.
  const Case cases[] = {{0, 4, false}, {-1, 1, true}, {2, 1, false}, {2, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("reward_load_fail " + std::to_string(c.limit) + " after " + std::to_string(c.timeouts));
    config_.reward_load_fail = c.limit;
    for (int i = 0; i < c.timeouts; ++i) {
      m.ShowAd(AdName::PellumoGame_Buyhits, AdType::reward, true, true);
      RunSeconds(10.1f);
    }
    // Guards the setup: had one of the requests above been diverted to the host, the count would
    // have restarted and the row would test something else.
    ASSERT_EQ(m.rewardLoadFailCount(), c.timeouts);
    host_->calls.clear();
    m.ShowAd(AdName::PellumoGame_Buyhits, AdType::reward, true, true);
    EXPECT_EQ(host_->CallsOf("showAd").size(), c.toTheHost ? 1u : 0u);
    if (c.toTheHost) {
      // The host's ad needs 0.5 s to load and 3 s to count down, 3.5 s in all; 3.7 s is enough for
      // it to be closed.
      RunSeconds(0.6f + 3.1f);  // the host's interstitial, closed by its viewer
      ads_->CloseFullScreen();
      RunFrames(2);
    } else {
      RunSeconds(10.1f);
    }
    // Start the next case from zero: one more time-out (or none) and a forced restart.
    while (m.rewardLoadFailCount() != 0) {
      config_.reward_load_fail = -1;
      m.ShowAd(AdName::PellumoGame_Buyhits, AdType::reward, true, true);
      RunSeconds(0.6f + 3.1f);
      ads_->CloseFullScreen();
      RunFrames(2);
    }
  }
}

TEST_F(AdManangerTest, ClosingARewardedVideoEarlyStillSucceeds) {
  StartAds();
  PlayMusic();
  // The viewer leaves at 1.5 s of a 5 s video, so the checks at 1 s and 2 s lie on either side of
  // the close.
  sdk_->ScriptViewerClosesAfter(1.5f);
  AdMananger::Instance().ShowAd(AdName::PellumoGame_FreeCoins, AdType::reward, true, true);
  EXPECT_TRUE(CoverShown());
  EXPECT_TRUE(CoverCaptionShown());
  EXPECT_FALSE(SoundManager::Instance().IsPlayingMusic());
  RunSeconds(1.0f);
  EXPECT_TRUE(Take().empty());
  RunSeconds(1.0f);
  EXPECT_EQ(Take(), std::vector<std::string>{"AD_DISPLAY_SUCCESS PellumoGame_FreeCoins"});
  // No reward was earned, yet the outcome above is a success: the manager's answer depends on the
  // video having been displayed, not on it being watched to the end.
  EXPECT_FALSE(sdk_->rewardEarned());
  EXPECT_FALSE(CoverShown());
  EXPECT_TRUE(SoundManager::Instance().IsPlayingMusic());
  EXPECT_EQ(AdMananger::Instance().rewardLoadFailCount(), 0);
  // There is no "finish", because the video was cut short, and no "fill", because the next load
  // needs 1 s and only about half a second has passed since the close.
  EXPECT_EQ(TakeAdReports(), (std::vector<std::string>{
                                 "request PellumoGame_FreeCoins 1", "impression PellumoGame_FreeCoins 1",
                                 "show PellumoGame_FreeCoins 1", "close PellumoGame_FreeCoins 1",
                                 "request PellumoGame_FreeCoins 0",  // the next video is loaded
                             }));
  // Goes well past ten seconds after the request, where a time-out left running would have
  // announced a failure.
  RunSeconds(12.0f);
  EXPECT_TRUE(Take().empty()) << "the display cancelled the time-out";
}

TEST_F(AdManangerTest, WatchedVideoReportsEveryStep) {
  StartAds();
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Buyenergy, AdType::reward, true, true);
  // Lets the video's screen be built before its button is tapped.
  RunFrames(2);
  ASSERT_TRUE(driver_->Tap("Main/HostLayer/FullScreen/RewardedVideo/Cta"));
  // Just over the video's 5 s, so it has finished by the time the viewer closes it; this is what
  // adds "finish" to the reports.
  RunSeconds(5.2f);
  sdk_->ViewerClose();
  // Enough for the follow-up load of 1 s, so its "fill" is reported too.
  RunSeconds(1.2f);
  EXPECT_EQ(Take(), std::vector<std::string>{"AD_DISPLAY_SUCCESS PellumoGame_Buyenergy"});
  EXPECT_EQ(TakeAdReports(), (std::vector<std::string>{
                                 "request PellumoGame_Buyenergy 1", "impression PellumoGame_Buyenergy 1",
                                 "show PellumoGame_Buyenergy 1", "click PellumoGame_Buyenergy 1",
                                 "finish PellumoGame_Buyenergy 1", "close PellumoGame_Buyenergy 1",
                                 "request PellumoGame_Buyenergy 0", "fill PellumoGame_Buyenergy 0",
                             }));
}

TEST_F(AdManangerTest, EveryAdReportAlsoSendsTheAttributionEvent) {
  StartAds();
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Revive, AdType::reward, true, true);
  const auto reports = host_->CallsOf("reportEvent");
  const auto attributions = host_->CallsOf("sendAttribution");
  // Exactly one, since StartAds cleared the earlier reports and no frame has run since the
  // request.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "reportEvent(AdModule, ga_ad, type=ad&attr=request&id=PellumoGame_Revive&way=1&platform=desktop)");
  EXPECT_EQ(attributions, std::vector<std::string>{"sendAttribution(ga_ad)"});
}

// Follows two full-screen requests, one with the loading cover and one without, from request to
// close. In both the music stops at the request itself, before the ad has loaded, and returns only
// after the close.
TEST_F(AdManangerTest, LoadingCoverAndMusicAroundAFullScreenAd) {
  StartAds();
  struct Case {
    AdName name;
    AdType type;
    bool showLoading;
  };
  const Case cases[] = {
      {AdName::PellumoGame_Intquiz, AdType::game_level_int, true},
      {AdName::PellumoGame_fightend, AdType::fightend_int, false},
  };
  for (const Case& c : cases) {
    const std::string name = CommonUtil::ToDescription(c.name);
    SCOPED_TRACE(name);
    PlayMusic();
    // The third argument asks for the cover. The fourth is true for these full-screen ads and
    // false for the card below, where the music plays on.
    AdMananger::Instance().ShowAd(c.name, c.type, c.showLoading, true);
    EXPECT_EQ(host_->CallsOf("showAd"), std::vector<std::string>{"showAd(" + name + ", " + CommonUtil::ToDescription(c.type) + ")"});
    EXPECT_EQ(CoverShown(), c.showLoading);
    if (c.showLoading) {
      EXPECT_TRUE(CoverCaptionShown()) << "the cover says an ad is loading";
    }
    EXPECT_FALSE(SoundManager::Instance().IsPlayingMusic());
    RunSeconds(0.6f);
    // The ad is loaded after 0.5 s. This event marks its arrival, and the one after the close
    // marks the end of the display.
    EXPECT_EQ(Take(), std::vector<std::string>{"AD_SUCCESS_CALLBACK " + name});
    EXPECT_FALSE(SoundManager::Instance().IsPlayingMusic()) << "silent while the ad is on screen";
    RunSeconds(3.1f);
    ads_->CloseFullScreen();
    RunFrames(2);
    EXPECT_EQ(Take(), std::vector<std::string>{"AD_DISPLAY_SUCCESS " + name});
    EXPECT_FALSE(CoverShown());
    EXPECT_TRUE(SoundManager::Instance().IsPlayingMusic());
    // Otherwise the next pass would find two showAd calls where it expects one.
    host_->calls.clear();
  }
  // A card is not full screen: no cover, the music plays on.
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
  EXPECT_FALSE(CoverShown());
  EXPECT_TRUE(SoundManager::Instance().IsPlayingMusic());
}

TEST_F(AdManangerTest, HostFailureForARewardedPlacementCountsAndToasts) {
  sdk_->ScriptLoads(Sim::LoadOutcome::kNoAnswer, 5);  // no video comes
  StartAds();
  AdMananger& m = AdMananger::Instance();
  m.ShowAd(AdName::PellumoGame_Revive, AdType::reward, true, true);
  // Lets the request time out first, so the count is 1 before the host's answer is tried.
  RunSeconds(10.1f);
  Take();
  ASSERT_EQ(m.rewardLoadFailCount(), 1);
  const size_t toasts = PopMessageUtil::Instance().showingCount();
  // Calls the manager directly, as the hook would for a host answer; 0 means failure and 1
  // success. The failure raises the count from 1 to 2 and adds one toast, as a time-out does.
  m.OnAdCallback("PellumoGame_Revive", 0);
  EXPECT_EQ(m.rewardLoadFailCount(), 2);
  EXPECT_EQ(PopMessageUtil::Instance().showingCount(), toasts + 1);
  EXPECT_EQ(Take(), std::vector<std::string>{"AD_DISPLAY_FAIL PellumoGame_Revive"});

  // A non-rewarded host failure is only announced.
  m.ShowAd(AdName::PellumoGame_Intquiz, AdType::game_level_int, false, true);
  m.OnAdCallback("PellumoGame_Intquiz", 0);
  // The count stays at 2: a failed interstitial must not bring the rewarded fallback nearer.
  EXPECT_EQ(m.rewardLoadFailCount(), 2);
  EXPECT_EQ(Take(), std::vector<std::string>{"AD_DISPLAY_FAIL PellumoGame_Intquiz"});
}

TEST_F(AdManangerTest, AnotherPlacementsMessageDoesNotEndTheRewardedWait) {
  sdk_->ScriptLoads(Sim::LoadOutcome::kNoAnswer, 5);  // no video comes
  StartAds();
  AdMananger& m = AdMananger::Instance();
  m.ShowAd(AdName::PellumoGame_Revive, AdType::reward, true, true);
  RunSeconds(2.0f);
  // Both answers arrive while Revive is waiting. They are announced under their own names, but
  // they must not lift the cover, stop the time-out or touch the failure count.
  m.OnAdCallback("PellumoGame_Homepage", 0);  // a card found no ad
  m.OnAdCallback("PellumoGame_Intquiz", 1);   // a late answer of an earlier interstitial
  EXPECT_EQ(Take(), (std::vector<std::string>{"AD_DISPLAY_FAIL PellumoGame_Homepage",
                                              "AD_DISPLAY_SUCCESS PellumoGame_Intquiz"}));
  EXPECT_TRUE(CoverShown()) << "the rewarded request still waits under its cover";
  EXPECT_EQ(m.rewardLoadFailCount(), 0);
  // 2 s and 8.1 s make 10.1 s since the request, so the time-out ran from the original request and
  // was not restarted by the other answers.
  RunSeconds(8.1f);
  EXPECT_EQ(Take(), std::vector<std::string>{"AD_DISPLAY_FAIL PellumoGame_Revive"}) << "its time-out still comes";
  EXPECT_EQ(m.rewardLoadFailCount(), 1);
}

TEST_F(AdManangerTest, AFailedBackgroundLoadAfterAVideoBothersNobodyAndRetries) {
  StartAds();
  // Closes half a second after the 5 s video has ended; the next load therefore starts at about
  // 5.5 s.
  sdk_->ScriptViewerClosesAfter(5.5f);
  // Scripted after StartAds, so the first video has already loaded normally and this outcome falls
  // to the load that follows the show. Later loads give an ad again.
  sdk_->ScriptLoads(Sim::LoadOutcome::kNoFill, 1);  // the load after the video
  AdMananger& m = AdMananger::Instance();
  m.ShowAd(AdName::PellumoGame_FreeCoins, AdType::reward, true, true);
  RunSeconds(6.0f);
  EXPECT_EQ(Take(), std::vector<std::string>{"AD_DISPLAY_SUCCESS PellumoGame_FreeCoins"});
  const size_t toasts = PopMessageUtil::Instance().showingCount();
  // Taken at 6 s, when the follow-up load has already been requested, so one more request later on
  // can only be the retry.
  const int loads = sdk_->loadRequests();
  // The load started at about 5.5 s fails at about 6.5 s; this brings the clock to 7.2 s.
  RunSeconds(1.2f);  // the load fails
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(PopMessageUtil::Instance().showingCount(), toasts);
  EXPECT_EQ(m.rewardLoadFailCount(), 0);
  // Now at 10.2 s, past the retry due at about 9.5 s, three seconds after the failure.
  RunSeconds(3.0f);
  EXPECT_EQ(sdk_->loadRequests(), loads + 1) << "reloaded three seconds later";
  EXPECT_TRUE(m.isReloadReward());
  // Brings the clock to 11.4 s; the retried load takes 1 s and is done by about 10.5 s.
  RunSeconds(1.2f);
  EXPECT_TRUE(sdk_->IsRewardedAdReady(kUnit));
}

TEST_F(AdManangerTest, HideAndPreloadGoToTheHost) {
  std::vector<AdName> hidden;
  AdMananger::Instance().AddEventListener(EventType::HIDE_BANNER, EventListener([&](const BaseEvent& e) {
    // HIDE_BANNER carries the AdName value itself, unlike the outcome events in SetUp, which carry
    // the name as text.
    if (const AdName* name = e.Get<AdName>()) hidden.push_back(*name);
  }));
  AdMananger::Instance().PreloadAd(AdName::Teaser_Int_Ad, AdType::teaser_int);
  AdMananger::Instance().HideAd(AdName::PellumoGame_Homepage, AdType::main_card);
  // The host gets the placement's text, which can differ from the enumerator: Teaser_Int_Ad is
  // sent as PellumoGame_funnyquiznativeint. Comparing the whole list also shows that neither call
  // sends an ad report.
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"preloadAd(PellumoGame_funnyquiznativeint, teaser_int)",
                                                    "hideAd(PellumoGame_Homepage, main_card)"}));
  EXPECT_EQ(hidden, std::vector<AdName>{AdName::PellumoGame_Homepage});
}

}  // namespace
