/*
 * Checks how player settings persist and how two counters space out interstitial ads. The setters
 * run on the process-wide PlayerStateManager, and results are compared with a second KeyValueStore
 * opened on the same file, so a value that was set but not flushed fails the test. Day-dependent
 * answers are tested by pinning the WallClock. For the ad tests, a derived fixture installs its
 * own callbacks in AdvertisingSeam, one to record requests and one to supply the limits, before
 * any counter is advanced.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/CoreFixture.h"
#include "core/hostcalls/AdvertisingSeam.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "core/state/PlatformServices.h"
#include "core/state/PlayerStateManager.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/WallClock.h"
#include "protocol/wire/AdBannerConfig.h"

using pellumo::Constant;
using pellumo::PlayerStateManager;

namespace {

// The fixture clears no settings itself: tests that expect defaults, such as a slot counter of 2,
// rely on CoreFixture to start them with an empty store.
class PlayerStateTest : public coretest::CoreFixture {
 protected:
  PlayerStateManager& state() { return PlayerStateManager::Instance(); }
  engine::KeyValueStore& store() { return pellumo::PlatformServices::Get().Store(); }
  // A second connection to the store's file: sees only what was flushed.
  engine::KeyValueStore OnDisk() { return engine::KeyValueStore(store().File()); }

  // Pins the game clock at noon of a calendar day as GetDateTime shows it.
  void SetDay(std::chrono::year_month_day day) {
    using namespace std::chrono;
    // For 2 March this pins 04:00 UTC, which GetDateTime turns into 12:00 on 2 March. Aiming at
    // noon keeps the result twelve hours away from either midnight.
    const auto noon = sys_days{day} + hours{12} - hours{8};  // GetDateTime adds eight hours
    engine::WallClock::Default().Pin(noon);
    // A zero offset keeps the machine's own time zone from moving the pinned day.
    engine::WallClock::Default().SetUtcOffset(seconds{0});
  }
};

TEST_F(PlayerStateTest, AFreshInstallReadsTheDefaults) {
  const PlayerStateManager& s = state();
  EXPECT_EQ(s.Token(), "");
  EXPECT_EQ(s.UserId(), 0);
  EXPECT_EQ(s.FBId(), 0);
  EXPECT_EQ(s.FBName(), "");
  EXPECT_EQ(s.FBEmail(), "");
  EXPECT_EQ(s.FBPicture(), "");
  EXPECT_EQ(s.APPLEName(), "");
  EXPECT_EQ(s.APPLEEmail(), "");
  EXPECT_EQ(s.APPLEId(), "");
  EXPECT_TRUE(s.IsMusicOn());
  EXPECT_TRUE(s.IsSoundOn());
  EXPECT_TRUE(s.IsShockOn());
  EXPECT_EQ(s.BannerRewardCdTime(), 0);
  EXPECT_EQ(s.RankData(), "");
  EXPECT_EQ(s.RankCdTime(), 0);
  EXPECT_EQ(s.VersionRequestCdTime(), 0);
  EXPECT_EQ(s.SplashAdShowGap(), 2);
  EXPECT_TRUE(s.IsFirstInstall());
  EXPECT_EQ(s.LoginCountDay(), 0);
  EXPECT_EQ(s.ExitSlotAdShowGap(), 2);
  EXPECT_EQ(s.PlayTeaserAdShowGap(), 0);
  EXPECT_EQ(store().PendingCount(), 0u) << "reading writes nothing";
}

TEST_F(PlayerStateTest, EverySetterWritesItsKeyInItsStoredFormAndFlushes) {
  PlayerStateManager& s = state();
  s.SetToken("tok-3f9a");
  s.SetUserId(4321);
  s.SetFBId(1234567890123);
  s.SetFBName("Ada");
  s.SetFBEmail("ada@example.org");
  s.SetFBPicture("https://example.org/p.png");
  s.SetAPPLEName("A. L.");
  s.SetAPPLEEmail("al@example.org");
  s.SetAPPLEId("apple-1");
  s.SetIsMusicOn(false);
  s.SetIsSoundOn(false);
  s.SetIsShockOn(false);
  // Five billion does not fit in 32 bits, so a narrowing anywhere between setter, file and getter
  // would change the number read back.
  s.SetBannerRewardCdTime(5'000'000'000);
  s.SetRankData("{\"rank\":[]}");
  s.SetRankCdTime(5'000'003'600);
  s.SetVersionRequestCdTime(4'999'999'999);
  s.SetSplashAdShowGap(-1);
  s.SetIsFirstInstall(false);
  s.SetLoginCountDay(17);
  s.SetExitSlotAdShowGap(3);
  s.SetPlayTeaserAdShowGap(1);
  EXPECT_EQ(store().PendingCount(), 0u);

  // Opened after the last setter, so what it returns came through the file and not from the
  // manager's memory.
  engine::KeyValueStore disk = OnDisk();
  const std::vector<std::tuple<const char*, std::string>> texts = {
      {Constant::TOKEN, "tok-3f9a"},
      {Constant::FB_ID, "1234567890123"},
      {Constant::FB_NAME, "Ada"},
      {Constant::FB_EMAIL, "ada@example.org"},
      {Constant::FB_PICTURE, "https://example.org/p.png"},
      {Constant::APPLE_NAME, "A. L."},
      {Constant::APPLE_EMAIL, "al@example.org"},
      {Constant::APPLE_ID, "apple-1"},
      {Constant::BANNER_REWARD_CD_TIME, "5000000000"},
      {Constant::RANK_DATA, "{\"rank\":[]}"},
      {Constant::RANK_CD_TIME, "5000003600"},
      {Constant::VERSION_CD_TIME, "4999999999"},
  };
  // The fallback text differs from all expected values, so a key that was never written cannot
  // pass for a stored one.
  for (const auto& [key, text] : texts) EXPECT_EQ(disk.GetString(key, "<absent>"), text) << key;
  const std::vector<std::tuple<const char*, int>> ints = {
      {Constant::USER_ID, 4321},        {Constant::IS_MUSIC_ON, 0},     {Constant::IS_SOUND_ON, 0},
      {Constant::IS_SHOCK_ON, 0},       {Constant::SPLASH_AD_SHOW_GAP, -1}, {Constant::IS_FIRST_INSTALL, 0},
      {Constant::LOGIN_COUNT_DAY, 17},  {Constant::EXIT_SLOT_COUNT, 3}, {Constant::PLAY_TEASER_COUNT, 1},
  };
  // The fallback is -99 because -1 is a legal stored value here, the splash gap.
  for (const auto& [key, value] : ints) EXPECT_EQ(disk.GetInt(key, -99), value) << key;

  // The next launch reads everything back.
  PlayerStateManager next;
  // A separate instance has none of the values the setters left in state(), so what it reports
  // must have been loaded by Setup().
  next.Setup();
  EXPECT_EQ(next.Token(), "tok-3f9a");
  EXPECT_EQ(next.UserId(), 4321);
  EXPECT_EQ(next.FBId(), 1234567890123);
  EXPECT_EQ(next.APPLEId(), "apple-1");
  EXPECT_FALSE(next.IsMusicOn());
  EXPECT_FALSE(next.IsShockOn());
  EXPECT_EQ(next.BannerRewardCdTime(), 5'000'000'000);
  EXPECT_EQ(next.RankData(), "{\"rank\":[]}");
  EXPECT_EQ(next.SplashAdShowGap(), -1);
  EXPECT_FALSE(next.IsFirstInstall());
  EXPECT_EQ(next.LoginCountDay(), 17);
  EXPECT_EQ(next.ExitSlotAdShowGap(), 3);
  EXPECT_EQ(next.PlayTeaserAdShowGap(), 1);
}

TEST_F(PlayerStateTest, StoredFormsAreReadStrictly) {
  struct Case {
    const char* fbId;
    int64_t expected;
  };
  // The ids cover the largest 64-bit value and malformed text: "12ab" gives 0, not the leading 12,
  // and an empty string also gives 0.
  const Case cases[] = {
      {"1234567890123", 1234567890123},  // a 13-digit Facebook id needs 64 bits
      {"9223372036854775807", INT64_MAX},
      {"0", 0},
      {"12ab", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    store().SetString(Constant::FB_ID, c.fbId);
    // The value was put in the store behind the manager's back; running Setup() again reads it
    // afresh.
    state().Setup();
    EXPECT_EQ(state().FBId(), c.expected) << '"' << c.fbId << '"';
  }
  // A bool is true exactly when the stored int is 1.
  for (const auto& [stored, on] : std::vector<std::pair<int, bool>>{{1, true}, {0, false}, {2, false}, {-1, false}}) {
    store().SetInt(Constant::IS_SOUND_ON, stored);
    state().Setup();
    EXPECT_EQ(state().IsSoundOn(), on) << stored;
  }
}

// The answer is true when today's day number is greater than that of the previous check. From 31
// March to 1 April it compares 1 with 31 and gives false; from 1 April to 20 May it compares 20
// with 1 and gives true. The steps depend on their order, since each one is measured against the
// stamp left by the step before.
TEST_F(PlayerStateTest, FirstLoginDayComparesOnlyTheDayOfTheMonth) {
  using namespace std::chrono;
  using namespace std::chrono_literals;
  struct Step {
    year_month_day day;
    bool expected;
  };
  const Step steps[] = {
      {2024y / March / 2, true},     // first check ever: the stamp 0 is the 1st
      {2024y / March / 2, false},    // a second call the same day
      {2024y / March / 3, true},
      {2024y / March / 31, true},
      {2024y / April / 1, false},    // a new month whose day is smaller
      {2024y / April / 1, false},
      {2024y / May / 20, true},
  };
  for (const Step& step : steps) {
    SetDay(step.day);
    EXPECT_EQ(state().IsFirstLoginDay(), step.expected) << static_cast<int>(step.day.year()) << "-"
                                                          << static_cast<unsigned>(step.day.month()) << "-"
                                                          << static_cast<unsigned>(step.day.day());
    // The stamp moves even when the answer is false. Had 1 April not been recorded, 20 May would
    // be compared with 31 March and the last step would give false.
    EXPECT_EQ(OnDisk().GetString(Constant::LAST_LOGIN_TIME), std::to_string(pellumo::CommonUtil::GetTimeStamp()))
        << "each check records its time at once";
  }
}

TEST_F(PlayerStateTest, FirstLoginDayOnTheFirstAfterAFirstCheckIsFalse) {
  using namespace std::chrono;
  using namespace std::chrono_literals;
  // Stamp 0 is 1 January 1970, still the 1st after the eight added hours, so 1 is compared with 1.
  SetDay(2024y / June / 1);
  EXPECT_FALSE(state().IsFirstLoginDay()) << "the absent stamp 0 is also the 1st";
}

class AdSpacingTest : public PlayerStateTest {
 protected:
  struct Request {
    std::string adName, adType;
    bool showLoading, fullScreen;
    // The counter value being set when the request arrived, which the callback itself is not told.
    int atValue;
    bool operator==(const Request&) const = default;
  };

  void SetUp() override {
    PlayerStateTest::SetUp();
    auto& seam = pellumo::AdvertisingSeam::Instance();
    seam.showAd = [this](std::string_view name, std::string_view type, bool loading, bool full) {
      // The views are copied into strings because the record is inspected after the call, when the
      // text they point to may no longer exist.
      requests_.push_back({std::string(name), std::string(type), loading, full, current_});
    };
  }
  void UseConfig(int exitSlotLimit, int teaserLimit) {
    config_.exitslot_showad_count = exitSlotLimit;
    config_.teaserAdGap = teaserLimit;
    // The callback hands out a pointer to config_, so the fixture must outlive any use of it, and
    // a later change to config_ shows at once.
    pellumo::AdvertisingSeam::Instance().adBannerConfig = [this] { return &config_; };
  }
  // Passes old value + 1 `times` times, as the slot machine and the teaser screen do.
  std::vector<int> Count(void (PlayerStateManager::*setter)(int), int (PlayerStateManager::*getter)() const,
                         int times) {
    requests_.clear();
    for (int i = 0; i < times; ++i) {
      // Set before the setter runs, because showAd fires inside the setter and stamps the request
      // with current_.
      current_ = (state().*getter)() + 1;
      (state().*setter)(current_);
    }
    std::vector<int> at;
    for (const Request& r : requests_) at.push_back(r.atValue);
    return at;
  }

  pellumo::wire::AdBannerConfig config_;
  std::vector<Request> requests_;
  int current_ = 0;
};

TEST_F(AdSpacingTest, SlotExitsRequestTheInterstitialOnMultiplesOfTheLimit) {
  struct Case {
    int limit;
    std::vector<int> shownAt;
  };
  // Starting from 2, eight steps pass the values 3 to 10. Limit 3 therefore hits 3, 6 and 9, limit
  // 1 hits all eight, and a limit of 0 or below requests nothing.
  const Case cases[] = {{3, {3, 6, 9}}, {0, {}}, {-1, {}}, {1, {3, 4, 5, 6, 7, 8, 9, 10}}};
  for (const Case& c : cases) {
    // This reset still runs under the previous limit and may itself request an ad, as 2 is a
    // multiple of 1 and 2. Count() empties the list first, so such a request does not reach the
    // comparison.
    state().SetExitSlotAdShowGap(2);  // the fresh-install counter
    UseConfig(c.limit, 0);
    EXPECT_EQ(Count(&PlayerStateManager::SetExitSlotAdShowGap, &PlayerStateManager::ExitSlotAdShowGap, 8), c.shownAt)
        << "limit " << c.limit;
    EXPECT_EQ(state().ExitSlotAdShowGap(), 10) << "the counter is stored whatever the limit";
    EXPECT_EQ(OnDisk().GetInt(Constant::EXIT_SLOT_COUNT), 10);
  }
  UseConfig(3, 0);
  state().SetExitSlotAdShowGap(12);
  ASSERT_FALSE(requests_.empty());
  // The direct call above bypasses Count(), so current_ still holds 10 from the last case. The
  // expected record uses current_ for that reason, although the counter was set to 12.
  EXPECT_EQ(requests_.back(), (Request{"PellumoGame_exitslots", "exitslots_int", false, true, current_}));
}

TEST_F(AdSpacingTest, TeaserLevelsUseTheirOwnLimitAndPlacement) {
  UseConfig(-1, 3);
  // The teaser counter starts at 0, so seven steps pass 1 to 7 and meet limit 3 at 3 and 6.
  EXPECT_EQ(Count(&PlayerStateManager::SetPlayTeaserAdShowGap, &PlayerStateManager::PlayTeaserAdShowGap, 7),
            (std::vector<int>{3, 6}));
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[0].adName, "Teaser_Int_Ad");
  EXPECT_EQ(requests_[0].adType, "teaser_int");
  EXPECT_TRUE(requests_[0].showLoading);
  EXPECT_TRUE(requests_[0].fullScreen);
  EXPECT_TRUE(Count(&PlayerStateManager::SetExitSlotAdShowGap, &PlayerStateManager::ExitSlotAdShowGap, 6).empty())
      << "the slot limit is -1 here";
}

// UseConfig() is not called, so config_ never reaches the seam. The slot counter goes from 3 to 6
// and meets the default limit 2 at 4 and 6, while the teaser limit 0 switches its ads off.
TEST_F(AdSpacingTest, WithoutAConfigurationTheRecordDefaultsApply) {
  // Before the server's advertising configuration arrives: exitslot_showad_count 2, teaserAdGap 0.
  EXPECT_EQ(Count(&PlayerStateManager::SetExitSlotAdShowGap, &PlayerStateManager::ExitSlotAdShowGap, 4),
            (std::vector<int>{4, 6}));
  EXPECT_TRUE(Count(&PlayerStateManager::SetPlayTeaserAdShowGap, &PlayerStateManager::PlayTeaserAdShowGap, 4).empty());
}

}  // namespace
