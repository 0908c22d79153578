// The side menu over the real hub and server: the profile and its success rate, the slide in and
// out, the switches, which entries a player is offered, the hidden debug switch on the third tap
// of the version, the withdrawal entry, and the native cards while the menu is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/boot/GamesManager.h"
#include "core/state/AppSettings.h"
#include "engine/services/UrlOpener.h"
#include "hub/menu/LeftFloatPanel.h"
#include "host/desktop/DesktopAdService.h"
#include "tests/support/GameClientFixture.h"

using pellumo::LeftFloatPanel;
using pellumo::ModuleManager;
using pellumo::ModuleType;
using pellumo::PlayerStateManager;

namespace {

const std::string kMenu = "Main/UICanvas/LeftFloatPanel/Body/";

// Every fixture test starts on the hub with the menu closed: the server runs, the client is
// launched and through its start-up chain, and the main panel has had 0.3 seconds to appear. Open
// and Close then carry the menu to its resting places, so a test that looks at the slide itself
// has to tap and time it on its own.
class SideMenu : public gametest::GameClientFixture {
 protected:
  void SetUp() override {
    GameClientFixture::SetUp();
    StartServer();
    Launch();
    ASSERT_TRUE(RunChain());
    ModuleManager::Instance().Show(ModuleType::MainPanel);
    driver_->RunSeconds(0.3f);
  }
  // Taps the hub's avatar, which opens the menu, and lets it slide in.
  void Open() {
    Tap("Main/UICanvas/MainPanel/Body/GiftBar/Avatar");
    ASSERT_TRUE(Visible(ModuleType::LeftFloatPanel));
    // The extra 0.05 seconds carry the run past the end of the slide, so what is read next is the
    // resting state and not a frame in between.
    driver_->RunSeconds(LeftFloatPanel::kSlideSeconds + 0.05f);
  }
  void Close() {
    Tap(kMenu + "CloseBtn");
    driver_->RunSeconds(LeftFloatPanel::kSlideSeconds + 0.05f);
  }
  // A missing node fails the test here with its path and yields a default state, so the checks
  // after it still run instead of unwrapping an error.
  engine::TestDriver::NodeState Read(const std::string& path) {
    auto read = driver_->Read(path);
    EXPECT_TRUE(read) << path;
    return read ? read.value() : engine::TestDriver::NodeState{};
  }
  // Whether the card area comes to show `name` (cards load after a moment); "" for none.
  bool CardBecomes(const std::string& name) {
    auto* ads = engine_->FindSystem<pellumo::DesktopAdService>();
    if (!ads) return false;
    const bool seen = driver_->RunUntil([&] { return ads->cardAd() == name; }, 5);
    // Both names go into the failure because the caller's EXPECT_TRUE would only say that a bool
    // was false.
    if (!seen) ADD_FAILURE() << "the card area shows \"" << ads->cardAd() << "\", not \"" << name << "\"";
    return seen;
  }
};

// SuccessRate is static and takes plain counts, so this needs neither the server nor the client.
TEST(SideMenuRate, AWholePercentageOfTheRightAnswers) {
  struct Case {
    int success, failed;
    const char* shown;
  };
  // The rate is success out of success plus failed, rounded to the nearest whole: 2 of 3 is 66.7
  // and shows 67%, 1 of 8 is 12.5 and shows 13%, 199 of 200 is 99.5 and shows 100%. With no
  // answers at all the sum is zero, and the result must be 0% rather than a division by zero.
  const Case cases[] = {{3, 1, "75%"}, {0, 5, "0%"}, {0, 0, "0%"}, {2, 1, "67%"}, {1, 2, "33%"}, {1, 7, "13%"},
                        {5, 0, "100%"}, {199, 1, "100%"}};
  for (const auto& c : cases) EXPECT_EQ(LeftFloatPanel::SuccessRate(c.success, c.failed), c.shown) << c.success << "/" << c.failed;
}

TEST_F(SideMenu, ItSlidesInWithTheProfileAndOutBeforeItHides) {
  auto& config = *HttpManager().ConfigData();
  // Set in the client's cached configuration before the menu opens: 3 right out of 3 + 1 gives the
  // 75% expected below.
  config.success_number = 3;
  config.failed_number = 1;
  // The home card has to be up first; otherwise the empty card area checked later could just mean
  // that it had not loaded yet.
  ASSERT_TRUE(CardBecomes("PellumoGame_Homepage"));
  // Tapped directly instead of through Open, which would run the slide to its end and miss the
  // starting position.
  Tap("Main/UICanvas/MainPanel/Body/GiftBar/Avatar");
  // Dropping the trailing slash from kMenu names the Body node itself, the one that slides.
  EXPECT_LT(Read(kMenu.substr(0, kMenu.size() - 1)).anchoredPosition.x, -300) << "it starts off screen";
  driver_->RunSeconds(LeftFloatPanel::kSlideSeconds + 0.05f);
  EXPECT_FLOAT_EQ(Read(kMenu.substr(0, kMenu.size() - 1)).anchoredPosition.x, 0);
  EXPECT_EQ(Read(kMenu + "Profile/Name").text, config.user_name);
  EXPECT_EQ(Read(kMenu + "Profile/Rate").text, "75%");
  EXPECT_EQ(Read(kMenu + "Version/Text").text, "Ver:" + pellumo::NativeCallUtil::Instance().GetVersionName());
  EXPECT_TRUE(CardBecomes("")) << "the home card is hidden while the menu is open";

  Tap(kMenu + "CloseBtn");
  // This wait and the 0.15 seconds below bracket the slide: at 0.1 the menu must still be visible
  // and moving, at 0.25 it must be hidden.
  driver_->RunSeconds(0.1f);
  EXPECT_TRUE(Visible(ModuleType::LeftFloatPanel)) << "still sliding out";
  EXPECT_LT(Read(kMenu.substr(0, kMenu.size() - 1)).anchoredPosition.x, 0);
  driver_->RunSeconds(0.15f);
  EXPECT_FALSE(Visible(ModuleType::LeftFloatPanel));
  EXPECT_TRUE(CardBecomes("PellumoGame_Homepage"));
}

TEST_F(SideMenu, TheSwitchesFlipTheStoredSettingsAndTheirPictures) {
  auto& state = PlayerStateManager::Instance();
  // The taps below only flip the switches, so the expected values hold only if both start out on.
  ASSERT_TRUE(state.IsSoundOn());
  ASSERT_TRUE(state.IsShockOn());
  Open();
  EXPECT_EQ(Read(kMenu + "Sound/Toggle").sprite, LeftFloatPanel::kToggleOn);
  Tap(kMenu + "Sound");
  EXPECT_FALSE(state.IsSoundOn());
  EXPECT_FALSE(state.IsMusicOn()) << "one button for the music and the effects";
  EXPECT_EQ(Read(kMenu + "Sound/Toggle").sprite, LeftFloatPanel::kToggleOff);
  Tap(kMenu + "Shock");
  EXPECT_FALSE(state.IsShockOn());
  EXPECT_EQ(Read(kMenu + "Shock/Toggle").sprite, LeftFloatPanel::kToggleOff);
  // Switching the vibration must not have pulled the music and the effects apart.
  EXPECT_TRUE(state.IsMusicOn() == state.IsSoundOn());
  Tap(kMenu + "Sound");
  EXPECT_TRUE(state.IsSoundOn());
  EXPECT_EQ(Read(kMenu + "Sound/Toggle").sprite, LeftFloatPanel::kToggleOn);
  // Three taps give three reports in tap order; the sound button reports as music, and with the
  // same event for off and on.
  EXPECT_EQ(Reports({"MEPage"}), (std::vector<std::string>{"MEPage ga_mepage_music type=tab",
                                                           "MEPage ga_mepage_shock type=tab",
                                                           "MEPage ga_mepage_music type=tab"}));
}

TEST_F(SideMenu, TheEntriesOfferedFollowTheLinkedAccountAndWhetherWithdrawalsAreOpen) {
  struct Case {
    bool withdrawOpen;
    int64_t socialId;
    bool login, withdraw;
  };
  // The withdrawal entry follows the open flag alone, while the login entry also needs a social id
  // of 0, meaning no linked account.
  const Case cases[] = {{true, 0, true, true}, {true, 42, false, true}, {false, 0, false, false}, {false, 42, false, false}};
  for (const auto& c : cases) {
    // Both values are changed on the client before the menu opens, and each round closes it again
    // so that the next one opens it afresh.
    HttpManager().AppCommonConfig()->withdraw.enable = c.withdrawOpen;
    PlayerStateManager::Instance().SetFBId(c.socialId);
    Open();
    EXPECT_EQ(Read(kMenu + "Links/LoginBtn").activeSelf, c.login) << c.withdrawOpen << " " << c.socialId;
    EXPECT_EQ(Read(kMenu + "Links/Withdraw").activeSelf, c.withdraw) << c.withdrawOpen << " " << c.socialId;
    Close();
  }
}

TEST_F(SideMenu, OnlyTheThirdTapOnTheVersionSinceOpeningOpensTheDebugLog) {
  auto& games = pellumo::GamesManager::Instance();
  // The flag sits on a shared instance, so it is cleared before the count and again at the end of
  // the test.
  games.IsOpenLog = false;
  Open();
  const std::string version = Read(kMenu + "Version/Text").text;
  Tap(kMenu + "Version");
  Tap(kMenu + "Version");
  EXPECT_EQ(Read(kMenu + "Version/Text").text, version);
  EXPECT_FALSE(games.IsOpenLog);
  Close();
  // Reopening counts from zero again: two taps before closing do not add up.
  Open();
  Tap(kMenu + "Version");
  Tap(kMenu + "Version");
  EXPECT_FALSE(games.IsOpenLog);
  Tap(kMenu + "Version");
  EXPECT_TRUE(games.IsOpenLog);
  const std::string expected =
      version + "(userid:" + std::to_string(PlayerStateManager::Instance().UserId()) + " isDebug:False)";
  EXPECT_EQ(Read(kMenu + "Version/Text").text, expected);
  Tap(kMenu + "Version");  // the fourth does nothing
  EXPECT_EQ(Read(kMenu + "Version/Text").text, expected);
  games.IsOpenLog = false;
}

TEST_F(SideMenu, TheWithdrawalEntryOpensTheTiersAndClosesTheMenuKeepingTheHomeCardAway) {
  Open();
  Tap(kMenu + "Links/Withdraw");
  // Waits for both conditions, as the tiers appearing and the menu finishing its exit need not
  // fall in the same frame.
  ASSERT_TRUE(RunUntil([this] { return Visible(ModuleType::CashOutPanel) && !Visible(ModuleType::LeftFloatPanel); }));
  // Closing the menu by its button brings the home card back, so this exit has to be told apart
  // from that one.
  EXPECT_TRUE(CardBecomes("PellumoGame_Withdraw")) << "the withdrawal screen's card, not the home card";
  EXPECT_EQ(Reports({"MEPage"}), (std::vector<std::string>{"MEPage ga_mepage_withdraw type=tab"}));
}

TEST_F(SideMenu, ContactGoesToTheHostAndTheLinksOpenTheirPagesWhenThereAreAny) {
  // Works on a copy and puts it back as current before the menu opens; only the terms page is
  // given an address, which leaves the privacy link as the case without one.
  auto settings = pellumo::AppSettings::Current();
  settings.termsUrl = "https://pellumo.example/terms";
  pellumo::AppSettings::SetCurrent(settings);
  Open();
  const auto& opened = engine::Engine::Get().System<engine::UrlOpener>().Opened();
  // Pages are counted from here, so anything opened earlier does not matter.
  const size_t before = opened.size();
  Tap(kMenu + "Links/Contact");
  ASSERT_EQ(opened.size(), before + 1);
  EXPECT_EQ(opened.back().rfind("mailto:", 0), 0u) << "the host's contact mail: " << opened.back();
  Tap(kMenu + "Links/Rules");
  ASSERT_EQ(opened.size(), before + 2);
  EXPECT_EQ(opened.back(), "https://pellumo.example/terms");
  Tap(kMenu + "Links/Privacy");  // no page configured: nothing opens
  EXPECT_EQ(opened.size(), before + 2);
  EXPECT_TRUE(Visible(ModuleType::LeftFloatPanel)) << "the links leave the menu open";
  // Of the three links tapped, only the contact one sends a report.
  EXPECT_EQ(Reports({"MEPage"}), (std::vector<std::string>{"MEPage ga_mepage_send type=tab"}));
}

}  // namespace
