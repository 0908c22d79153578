// Pictures of the desktop host's ads over a screen of the game, written to
// <build>/screenshots/ for people to look at.

#include <gtest/gtest.h>

#include <filesystem>

#include "SceneFixture.h"
#include "engine/scene/Node.h"
#include "engine/template/Templates.h"
#include "host/desktop/DesktopAdService.h"
#include "host/desktop/DesktopOfferWall.h"
#include "host/desktop/DesktopSocialSdk.h"
#include "host/desktop/RewardedVideoSimulator.h"

namespace {

// PELLUMO_BINARY_DIR is a macro set by the build, so the pictures land in the build tree whatever
// the working directory is.
const std::filesystem::path kDir = std::filesystem::path(PELLUMO_BINARY_DIR) / "screenshots";

// The pictures are judged by eye. What the tests check themselves is that the expected node is
// there or the input was accepted, and that a file of plausible size was written.
class HostScreenshots : public hosttest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // Succeeds as well when the folder is left from an earlier run.
    std::filesystem::create_directories(kDir);
    // A hub-like screen under the ads.
    auto screen = engine_->templates().Instantiate("UI/AssetSheetHub", pellumo::Main::Instance()->UILayer());
    ASSERT_TRUE(screen) << screen.error().message;
    ads_ = &engine_->System<pellumo::DesktopAdService>();
    pellumo::HostAdSettings s;
    // Well below the 1.5 s and 1 s the ad tests run, so the ad is up before its picture is taken.
    s.loadSeconds = 0.2f;
    ads_->Configure(s);
  }
  void Save(const char* name) {
    auto path = kDir / name;
    auto saved = driver_->SaveScreenshot(path);
    ASSERT_TRUE(saved) << saved.error().message;
    // A blank screen compresses to very little, so the size tells a drawn picture from an empty
    // one.
    EXPECT_GT(std::filesystem::file_size(path), 10'000u) << "a whole screen, not an empty picture";
  }
  pellumo::DesktopAdService* ads_ = nullptr;
};

TEST_F(HostScreenshots, InterstitialOverTheHub) {
  ads_->ShowAd("PellumoGame_Intquiz", "game_level_int");
  RunSeconds(1.5f);
  ASSERT_NE(ads_->fullScreenNode(), nullptr);
  Save("host_interstitial.png");
}

TEST_F(HostScreenshots, CardAdOverTheHub) {
  ads_->ShowAd("PellumoGame_Slotdown", "slots_card");
  ads_->ShowAd("PellumoGame_Homepage", "main_card");
  RunSeconds(1.0f);
  ASSERT_NE(ads_->cardNode(), nullptr);
  Save("host_card_ad.png");
}

TEST_F(HostScreenshots, RewardedVideoPlaying) {
  auto& sdk = engine_->System<pellumo::RewardedVideoSimulator>();
  pellumo::RewardedSimulatorSettings s;
  s.loadSeconds = 0.1f;
  sdk.Configure(s);
  sdk.LoadRewardedAd("unit");
  // The ad has to be loaded before it can be shown; 0.3 s covers the 0.1 s load.
  RunSeconds(0.3f);
  sdk.ShowRewardedAd("unit");
  // Lets the video play for a while, so the picture shows it under way and not at its first frame.
  RunSeconds(4.0f);
  ASSERT_NE(sdk.playerNode(), nullptr);
  Save("host_rewarded_video.png");
}

TEST_F(HostScreenshots, OfferWallWithAnOfferUnderWay) {
  auto& wall = engine_->System<pellumo::DesktopOfferWall>();
  // The wall is started with its identifiers first, then shown, and the offer is completed while
  // the panel is open.
  wall.Start("123456", "7", "token");
  wall.Show({});
  wall.CompleteOffer(2);
  RunSeconds(0.5f);
  ASSERT_NE(wall.panelNode(), nullptr);
  Save("host_offer_wall.png");
}

TEST_F(HostScreenshots, SocialLoginOverTheHub) {
  auto& social = engine_->System<pellumo::DesktopSocialSdk>();
  // The result is ignored, since the dialog is still open when the picture is taken.
  social.LogInWithReadPermissions({"public_profile", "email"}, [](const pellumo::ISocialSdk::LoginResult*) {});
  RunFrames(2);
  const std::string box = "Main/HostLayer/FullScreen/SocialLogin/Box/";
  ASSERT_TRUE(driver_->TypeText(box + "NameField", "Mira Okafor"));
  // There is no dot after the @, so the entry is refused. The tap below still succeeds, because
  // its result tells whether the button could be tapped and not what the dialog made of the entry.
  ASSERT_TRUE(driver_->TypeText(box + "EmailField", "mira@pellumo"));
  ASSERT_TRUE(driver_->Tap(box + "ContinueBtn"));  // refused: the dialog says why
  Save("host_social_login.png");
}

}  // namespace
