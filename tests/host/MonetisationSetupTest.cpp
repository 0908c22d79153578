// The monetisation settings and the start-up wiring: settings files, the desktop host's ad
// methods, Main's hooks and the application core's advertising seam.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "SceneFixture.h"
#include "core/hostcalls/AdvertisingSeam.h"
#include "core/panels/ModuleManager.h"
#include "host/AdMananger.h"
#include "host/desktop/DesktopHost.h"
#include "host/MonetisationSettings.h"
#include "host/MonetisationSetup.h"
#include "host/desktop/DesktopAdService.h"
#include "protocol/wire/AdBannerConfig.h"
#include "tests/support/TempDir.h"

using namespace pellumo;

namespace {

TEST(MonetisationSettingsTest, ReadsEveryKeyAndKeepsDefaultsForMissingOnes) {
  // The unknown body_key at the top level must be accepted, as this parser reads its own sections
  // out of a file shared with other settings.
  auto parsed = MonetisationSettings::Parse(nlohmann::json::parse(R"({
    "advertising": {"mediation_sdk_key": "k", "rewarded_ad_unit_id": "0123456789abcdef", "platform": "sim",
                    "rewarded_simulator": {"fill_rate": 0.25, "video_seconds": 30, "auto_close_seconds": 2},
                    "host_ads": {"countdown_seconds": 3, "load_seconds": 0}},
    "offer_wall": {"app_id": "123456", "security_token": "t", "postback_url": "http://127.0.0.1:9",
                   "postback_secret": "s"},
    "social": {"app_id": "42"},
    "body_key": "other settings are not ours"})"),
                                             "settings.json");
  ASSERT_TRUE(parsed) << parsed.error().message;
  const MonetisationSettings& s = parsed.value();
  EXPECT_EQ(s.mediationSdkKey, "k");
  EXPECT_EQ(s.rewardedAdUnitId, "0123456789abcdef");
  EXPECT_EQ(s.adPlatform, "sim");
  EXPECT_FLOAT_EQ(s.rewardedSimulator.fillRate, 0.25f);
  EXPECT_FLOAT_EQ(s.rewardedSimulator.videoSeconds, 30);
  EXPECT_FLOAT_EQ(s.rewardedSimulator.autoCloseSeconds, 2);
  // load_seconds is left out of the simulator section above, so the default must survive next to
  // its overridden neighbours. Comparing with a fresh struct keeps the test right if the default
  // changes.
  EXPECT_FLOAT_EQ(s.rewardedSimulator.loadSeconds, RewardedSimulatorSettings{}.loadSeconds);
  EXPECT_EQ(s.hostAds.countdownSeconds, 3);
  // A zero that was given counts as a value, not as a missing key.
  EXPECT_FLOAT_EQ(s.hostAds.loadSeconds, 0);
  EXPECT_EQ(s.offerWall.appId, "123456");
  EXPECT_EQ(s.offerWall.postbackUrl, "http://127.0.0.1:9");
  EXPECT_EQ(s.socialAppId, "42");

  auto empty = MonetisationSettings::Parse(nlohmann::json::object(), "x");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.value().adPlatform, "desktop");
  EXPECT_FALSE(empty.value().HasSecrets());
}

TEST(MonetisationSettingsTest, AFaultNamesTheFileAndTheKey) {
  // Each row pairs a faulty text with the part of the message that names the key by its dotted
  // path. 1.5 fails by range, while 2.5 lies within 0 to 60 and fails because it is not whole.
  const std::pair<const char*, const char*> rows[] = {
      {R"({"advertising": []})", "\"advertising\" must be an object"},
      {R"({"advertising": {"mediation_sdk_key": 5}})", "\"advertising.mediation_sdk_key\" must be a text"},
      {R"({"advertising": {"rewarded_simulator": {"fill_rate": 1.5}}})",
       "\"advertising.rewarded_simulator.fill_rate\" must be a number from 0 to 1"},
      {R"({"advertising": {"host_ads": {"countdown_seconds": 2.5}}})",
       "\"advertising.host_ads.countdown_seconds\" must be a whole number from 0 to 60"},
      {R"({"offer_wall": {"postback_secret": true}})", "\"offer_wall.postback_secret\" must be a text"},
      {R"({"social": "x"})", "\"social\" must be an object"},
      {R"([1])", "must hold a JSON object"},
  };
  for (auto& [text, message] : rows) {
    auto parsed = MonetisationSettings::Parse(nlohmann::json::parse(text), "my.json");
    ASSERT_FALSE(parsed) << text;
    // rfind limited to position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(parsed.error().message.rfind("my.json: ", 0), 0u) << parsed.error().message;
    EXPECT_NE(parsed.error().message.find(message), std::string::npos) << parsed.error().message;
  }
}

TEST(MonetisationSettingsTest, AFileWithSecretsIsNarrowedToItsOwner) {
  testsupport::TempDir dir;
  const auto file = dir / "settings.json";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // mode is set and the file is loaded.
  std::ofstream(file) << R"({"offer_wall": {"postback_secret": "abc"}})";
  ::chmod(file.c_str(), 0644);
  // The file starts as 0644, readable by group and others; Load itself has to change the mode, as
  // nothing else touches the file before the check.
  auto loaded = MonetisationSettings::Load(file);
  ASSERT_TRUE(loaded) << loaded.error().message;
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(MonetisationSettings::Load(dir / "missing.json")) << "no file: the defaults";
}

class MonetisationSetupTest : public hosttest::SceneFixture {
 protected:
  // The order matters: the host and the settings file must exist before InstallDesktop, which
  // takes both, and the ad service is configured afterwards from the settings that the install
  // made current.
  void SetUp() override {
    SceneFixture::SetUp();
    config_.isOpenIntAd = 1;
    DesktopHost::Options o;
    o.analyticsFile = dir_ / "analytics.jsonl";
    host_ = std::make_shared<DesktopHost>(o);
    NativeCallUtil::Instance().SetHost(host_);
    std::ofstream(dir_ / "settings.json")
        << R"({"advertising": {"rewarded_ad_unit_id": "feedfacefeedface", "host_ads": {"load_seconds": 0.2}}})";
    // The callback hands out the address of config_, so a test that changes a field there changes
    // what later calls see, without a new install.
    auto installed = MonetisationSetup::InstallDesktop(*host_, dir_.Path(), [this] { return &config_; });
    ASSERT_TRUE(installed) << installed.error().message;
    // The hooks Main runs on its first frame: this scene has had it, so run the start-up step here.
    Main::hooks().initAdSdk();
    ads_ = &engine_->System<DesktopAdService>();
    ads_->Configure(MonetisationSettings::Current().hostAds);
    // Get yields a pointer that is null when the event holds no string, so such an event is left
    // out of shown_.
    AdMananger::Instance().AddEventListener(EventType::AD_DISPLAY_SUCCESS, EventListener([this](const BaseEvent& e) {
      if (auto* name = e.Get<std::string>()) shown_.push_back(*name);
    }));
  }

  testsupport::TempDir dir_;
  wire::AdBannerConfig config_;
  std::shared_ptr<DesktopHost> host_;
  DesktopAdService* ads_ = nullptr;
  std::vector<std::string> shown_;
};

// Follows one ad from the core's seam through the manager to the desktop service and back as an
// event, then repeats the call with the gate closed.
TEST_F(MonetisationSetupTest, TheCoresSeamShowsThroughTheManagerAndTheDesktopHost) {
  EXPECT_EQ(AdMananger::Instance().RewardedAdUnitId(), "feedfacefeedface") << "settings read at install";
  EXPECT_EQ(ads_->userId(), "0") << "initAdSDK reached the ad service through the host";

  AdvertisingSeam::Instance().showAd("Teaser_Int_Ad", "teaser_int", true, true);
  EXPECT_TRUE(ModuleManager::Instance().ModuleIsShow(ModuleType::LoadingPanel));
  // The settings file sets load_seconds to 0.2, so 0.3 seconds carry the ad past loading and onto
  // the screen.
  RunSeconds(0.3f);
  // The seam was asked for Teaser_Int_Ad, yet another name is on screen: the placement is
  // translated on the way, and the display event below reports the translated name.
  EXPECT_EQ(ads_->fullScreenAd(), "PellumoGame_funnyquiznativeint");
  RunSeconds(5.1f);
  ads_->CloseFullScreen();
  RunFrames(2);
  // Comparing the whole vector also proves that the event came exactly once.
  EXPECT_EQ(shown_, std::vector<std::string>{"PellumoGame_funnyquiznativeint"}) << "Main's message reached the manager";
  EXPECT_FALSE(ModuleManager::Instance().ModuleIsShow(ModuleType::LoadingPanel));

  config_.isOpenIntAd = 0;  // the seam goes through the manager's gates
  AdvertisingSeam::Instance().showAd("PellumoGame_exitslots", "exitslots_int", false, true);
  AdvertisingSeam::Instance().showAd("NoSuchPlacement", "teaser_int", false, true);
  // This wait again outlasts the 0.2 seconds of loading, so an ad that had slipped past the gates
  // would be visible by now.
  RunSeconds(0.3f);
  EXPECT_EQ(ads_->fullScreenAd(), "");
  // The addresses are compared, so the seam must return the very object the callback supplies, not
  // a copy.
  EXPECT_EQ(AdvertisingSeam::Instance().adBannerConfig(), &config_);
}

}  // namespace
