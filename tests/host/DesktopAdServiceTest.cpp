// The desktop host's own ads: what each host call puts on screen and which messages reach Main,
// in which order, as a phone's host would send them.

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/base/Contrast.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Node.h"
#include "host/desktop/AdCreative.h"
#include "host/desktop/DesktopAdService.h"
#include "host/desktop/InterstitialAdPanel.h"

using pellumo::DesktopAdService;
using pellumo::InterstitialAdPanel;

namespace {

// Each path names the one place where that sort of ad is built. The tests take a null result from
// Find as proof that no such ad is on screen.
constexpr const char* kFullScreen = "Main/HostLayer/FullScreen/InterstitialAd";
constexpr const char* kCard = "Main/HostLayer/CardSlot/CardAd";

class DesktopAdServiceTest : public hosttest::SceneFixture {
 protected:
  // The base set-up runs first because it provides the engine that the ad service is taken from.
  void SetUp() override {
    SceneFixture::SetUp();
    ads_ = &engine_->System<DesktopAdService>();
    pellumo::HostAdSettings s;
    // With half a second of loading, the RunSeconds(0.6f) used throughout takes an ad just past
    // its load, and the five-second countdown has then barely begun.
    s.loadSeconds = 0.5f;
    s.countdownSeconds = 5;
    ads_->Configure(s);
  }
  // A missing node gives a marker text with its path instead of a crash, so a failed comparison
  // tells which node was not there.
  std::string TextAt(const std::string& path) {
    auto state = driver_->Read(path);
    return state ? state.value().text : "<missing " + path + ">";
  }
  DesktopAdService* ads_ = nullptr;
};

TEST_F(DesktopAdServiceTest, KindFollowsTheTypeText) {
  // The ending alone does not decide the kind: open_int ends like the interstitials yet is a
  // splash. Types ending in _card are cards, and "reward" has no kind the host can show.
  const std::pair<const char*, DesktopAdService::Kind> rows[] = {
      {"open_int", DesktopAdService::Kind::kSplash},          {"game_level_int", DesktopAdService::Kind::kInterstitial},
      {"supply_int", DesktopAdService::Kind::kInterstitial},  {"exitslots_int", DesktopAdService::Kind::kInterstitial},
      {"teaser_int", DesktopAdService::Kind::kInterstitial},  {"main_card", DesktopAdService::Kind::kCard},
      {"pkresult_card", DesktopAdService::Kind::kCard},       {"teaser_card", DesktopAdService::Kind::kCard},
      {"reward", DesktopAdService::Kind::kUnsupported},
  };
  for (auto& [type, kind] : rows) EXPECT_EQ(DesktopAdService::KindOf(type), kind) << type;
}

TEST_F(DesktopAdServiceTest, InterstitialLoadsShowsACountdownAndReportsWhenClosed) {
  ads_->ShowAd("PellumoGame_Intquiz", "game_level_int");
  RunFrames(2);
  EXPECT_TRUE(TakeMessages().empty()) << "nothing before the load time";
  EXPECT_EQ(driver_->Find(kFullScreen), nullptr);

  // Together with the two frames above this passes the half-second load time, so the success
  // message and the panel appear in the same stretch.
  RunSeconds(0.5f);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"OnAdLoadSuccessCallback PellumoGame_Intquiz"});
  ASSERT_NE(driver_->Find(kFullScreen), nullptr);
  EXPECT_EQ(ads_->fullScreenAd(), "PellumoGame_Intquiz");
  EXPECT_EQ(TextAt(std::string(kFullScreen) + "/TopBar/Caption/Text"), "Advertisement");
  EXPECT_EQ(TextAt(std::string(kFullScreen) + "/TopBar/Countdown/Number"), "5");
  EXPECT_FALSE(driver_->Find(std::string(kFullScreen) + "/TopBar/CloseBtn")->activeInHierarchy());
  EXPECT_FALSE(TextAt(std::string(kFullScreen) + "/Card/Headline").empty());

  ads_->CloseFullScreen();  // the close button is not there yet: nothing happens
  RunSeconds(2.0f);
  EXPECT_EQ(TextAt(std::string(kFullScreen) + "/TopBar/Countdown/Number"), "3");
  // 2.0 and 3.1 seconds make 5.1, just over the countdown of five, so the close button has
  // replaced the wait.
  RunSeconds(3.1f);
  ASSERT_TRUE(driver_->Find(std::string(kFullScreen) + "/TopBar/CloseBtn")->activeInHierarchy());
  EXPECT_TRUE(TakeMessages().empty()) << "the ad waits for its viewer";

  // The tap goes through the button itself, unlike the direct CloseFullScreen call above, and so
  // also proves that the button is wired up.
  ASSERT_TRUE(driver_->Tap(std::string(kFullScreen) + "/TopBar/CloseBtn"));
  RunFrames(2);
  // The callback comes only now, at the end of the ad. A 1 after the name stands for an ad that
  // was shown, a 0 for one that was not.
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"OnAdCallback PellumoGame_Intquiz,1"});
  EXPECT_EQ(driver_->Find(kFullScreen), nullptr);
  EXPECT_EQ(ads_->fullScreenAd(), "");
}

TEST_F(DesktopAdServiceTest, CountdownRunsOnRealTimeWhileTheGameClockStands) {
  ads_->ShowAd("PellumoGame_fightend", "fightend_int");
  RunSeconds(0.6f);
  // The clock is stopped only after the ad is up, so the test covers the countdown and not the
  // loading.
  engine_->time().timeScale = 0;
  // 5.2 real seconds exceed the countdown of five. If it ran on scaled time it would stay at its
  // start and a paused game could never close the ad.
  RunSeconds(5.2f);
  auto* panel = driver_->Find(kFullScreen)->GetComponent<InterstitialAdPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->closeButtonShown());
}

TEST_F(DesktopAdServiceTest, CallToActionEndsTheAdAsAClick) {
  ads_->ShowAd("PellumoGame_Intquiz", "game_level_int");
  RunSeconds(0.6f);
  TakeMessages();
  // The countdown has hardly started here, so the call to action ends the ad without waiting for
  // the close button. The viewer's click yields the same single callback as a normal close and is
  // counted separately.
  ASSERT_TRUE(driver_->Tap(std::string(kFullScreen) + "/Card/Cta"));
  RunFrames(2);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"OnAdCallback PellumoGame_Intquiz,1"});
  EXPECT_EQ(ads_->clicks(), 1);
}

TEST_F(DesktopAdServiceTest, SplashCountsDownItsSkipButtonAndEndsBySkippingTheSplash) {
  ads_->ShowAd("PellumoGame_OpenInt", "open_int");
  RunSeconds(0.6f);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"OnAdLoadSuccessCallback PellumoGame_OpenInt"});
  EXPECT_EQ(TextAt(std::string(kFullScreen) + "/TopBar/SkipBtn/Label"), "Skip 5");
  // Nobody taps: once the five seconds are over the splash ends by itself. The ad's own callback
  // must come before SKIP_SPLASH_AD.
  RunSeconds(5.1f);
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"OnAdCallback PellumoGame_OpenInt,1", "SKIP_SPLASH_AD"}));
  EXPECT_EQ(driver_->Find(kFullScreen), nullptr);
}

TEST_F(DesktopAdServiceTest, NoFillSecondFullScreenAndRewardedTypesAnswerZero) {
  // The scripted answer is used up by the next load: the fightend ad further down fills again
  // without another call.
  ads_->ScriptFills(false);
  ads_->ShowAd("PellumoGame_Intquiz", "game_level_int");
  RunSeconds(0.6f);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"OnAdCallback PellumoGame_Intquiz,0"});
  EXPECT_EQ(driver_->Find(kFullScreen), nullptr);

  // This ad is still loading when the next one is asked for, and that already counts as the full
  // screen being taken.
  ads_->ShowAd("PellumoGame_fightend", "fightend_int");
  ads_->ShowAd("PellumoGame_exitslots", "exitslots_int");  // refused: one full-screen ad at a time
  ads_->ShowAd("PellumoGame_Revive", "reward");             // the host serves no rewarded videos
  // Two frames are far less than the load time, so refusals are answered at once and do not wait
  // for a load.
  RunFrames(2);
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"OnAdCallback PellumoGame_exitslots,0",
                                                      "OnAdCallback PellumoGame_Revive,0"}));
  RunSeconds(0.6f);
  // The refused requests have not disturbed the ad that was loading first.
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"OnAdLoadSuccessCallback PellumoGame_fightend"});
}

TEST_F(DesktopAdServiceTest, CardAppearsInTheCardAreaIsReplacedAndHidden) {
  ads_->ShowAd("PellumoGame_Homepage", "main_card");
  RunSeconds(0.6f);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"OnAdLoadSuccessCallback PellumoGame_Homepage"})
      << "a card shown sends no OnAdCallback";
  engine::Node* card = driver_->Find(kCard);
  ASSERT_NE(card, nullptr);
  RunSeconds(0.5f);  // slid into its slot
  // The height is counted from the middle of a 1334-high screen: -667 is the bottom edge, and
  // adding 250 puts the limit at -417.
  EXPECT_LT(card->worldPosition().y, -1334 / 2 + 250) << "in the bottom card area";
  EXPECT_EQ(TextAt(std::string(kCard) + "/Badge/Text"), "Ad");

  // Hiding works by the ad's name and type, so a late request for one page's card cannot remove
  // the card of another page.
  ads_->HideAd("PellumoGame_Slotdown", "slots_card");  // another card: the home card stays
  RunFrames(2);
  EXPECT_EQ(ads_->cardAd(), "PellumoGame_Homepage");

  ads_->ShowAd("PellumoGame_Slotdown", "slots_card");
  // After two frames the new card is still loading, so the slot stands empty until the load time
  // has passed.
  RunFrames(2);
  EXPECT_EQ(driver_->Find(kCard), nullptr) << "the old card leaves at once";
  RunSeconds(0.6f);
  EXPECT_EQ(ads_->cardAd(), "PellumoGame_Slotdown");
  TakeMessages();

  ads_->HideAd("PellumoGame_Slotdown", "slots_card");
  RunFrames(2);
  EXPECT_EQ(driver_->Find(kCard), nullptr);
  EXPECT_EQ(ads_->cardAd(), "");
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(DesktopAdServiceTest, HidingACardOnItsWayCancelsIt) {
  ads_->ShowAd("PellumoGame_Homepage", "main_card");
  // Three frames leave the card inside its half-second load, so there is nothing on screen yet to
  // hide.
  RunFrames(3);
  ads_->HideAd("PellumoGame_Homepage", "main_card");
  // A full second runs well past the load time. A load that was not cancelled would show the card
  // or send its success message by then.
  RunSeconds(1.0f);
  EXPECT_EQ(driver_->Find(kCard), nullptr);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(DesktopAdServiceTest, PreloadedAdShowsWithoutLoading) {
  ads_->PreloadAd("PellumoGame_Intquiz", "game_level_int");
  // The success message belongs to the load, so it is sent during the preload, before anything is
  // shown.
  RunSeconds(0.6f);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"OnAdLoadSuccessCallback PellumoGame_Intquiz"});
  EXPECT_TRUE(ads_->isPreloaded("PellumoGame_Intquiz", "game_level_int"));

  ads_->ShowAd("PellumoGame_Intquiz", "game_level_int");
  // Two frames are too short for a load, so the panel can only come from the preloaded ad.
  RunFrames(2);
  EXPECT_NE(driver_->Find(kFullScreen), nullptr);
  EXPECT_FALSE(ads_->isPreloaded("PellumoGame_Intquiz", "game_level_int")) << "a preload serves one show";
}

TEST_F(DesktopAdServiceTest, AutoCloseSettingEndsAnInterstitialAfterItsCloseButtonShowed) {
  // Starting from the current settings keeps the short load and the five-second countdown of the
  // fixture.
  pellumo::HostAdSettings s = ads_->settings();
  s.autoCloseSeconds = 1.0f;
  ads_->Configure(s);
  ads_->ShowAd("PellumoGame_Intquiz", "game_level_int");
  // The ad appears at about 0.5 s, its close button at 5.5 s and the automatic close at 6.5 s. At
  // 6.1 s it must still be up, and the further 0.6 s reaches 6.7 s, when it must be gone.
  RunSeconds(0.6f + 5.0f + 0.5f);
  EXPECT_NE(driver_->Find(kFullScreen), nullptr);
  RunSeconds(0.6f);
  EXPECT_EQ(driver_->Find(kFullScreen), nullptr);
}

TEST_F(DesktopAdServiceTest, EveryCreativeHasItsPicturesAndCopy) {
  for (const pellumo::AdCreative& c : pellumo::AdCreatives()) {
    // The trace puts the creative's id into each failure, which would otherwise not tell which
    // round of the loop it came from.
    SCOPED_TRACE(std::string(c.id));
    EXPECT_NE(engine_->resources().GetSprite(c.art), nullptr);
    EXPECT_NE(engine_->resources().GetSprite(c.icon), nullptr);
    EXPECT_FALSE(c.headline.empty() || c.tagline.empty() || c.shortLine.empty() || c.cta.empty());
    for (auto perk : c.perks) EXPECT_FALSE(perk.empty());
  }
}

TEST_F(DesktopAdServiceTest, EveryCreativesCallToActionReadsOnItsButton) {
  // The button is Texture/ad_button tinted with the accent; where a label stands its face runs
  // from 96 % to 89 % of the accent.
  engine::Node* node = engine_->scene().root()->CreateChild("label");
  auto* label = node->AddComponent<engine::Text>();
  // The white outline is a starting value that ApplyCreative has to replace. White is the
  // brightest colour, so leaving it would fail the luminance check at the end of the loop.
  label->SetOutline(engine::Colorf::White(), 3);
  for (const pellumo::AdCreative& c : pellumo::AdCreatives()) {
    SCOPED_TRACE(std::string(c.id));
    // Only the label is handed over, so this also relies on ApplyCreative accepting a set of
    // targets that is otherwise left at its defaults.
    pellumo::ApplyCreative(c, {.ctaLabel = label});
    engine::Colorf accent;
    ASSERT_TRUE(engine::ParseHexColor(std::string(c.accent).c_str(), accent));
    engine::Colorf ink = label->outlineColor();
    // Legible when the white letters stand 4.5:1 against the face, or when the outline does and
    // the letters stand out from the outline.
    for (float shade : {0.963f, 0.888f}) {
      engine::Colorf face{accent.r * shade, accent.g * shade, accent.b * shade, 1};
      // Both shades have to pass, because the letters cross the whole gradient. White letters may
      // fail on a light accent as long as the outline carries them.
      bool letters = engine::ContrastRatio(label->color(), face) >= 4.5f;
      bool outline = engine::ContrastRatio(ink, face) >= 4.5f && engine::ContrastRatio(label->color(), ink) >= 4.5f;
      EXPECT_TRUE(letters || outline) << "on the face at " << shade;
    }
    EXPECT_LT(engine::RelativeLuminance(ink), engine::RelativeLuminance(accent)) << "the outline is a deep shade";
    // Applying a creative changes the outline's colour but not its width, which belongs to the
    // template.
    EXPECT_FLOAT_EQ(label->outlineWidth(), 3) << "the template's width is kept";
  }
}

}  // namespace
