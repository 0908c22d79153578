/*
 * Keeps the player's persistent values in fields and mirrors each change to the key-value store of
 * PlatformServices. Setup fills the fields once; after that the getters never touch the store, and
 * the setters pass through WriteString or WriteInt, which both end in Flush. The two interstitial
 * counters do more than store: they first compare the new value with the advertising configuration
 * and may request an ad. IsFirstLoginDay stands apart, reading and writing its stamp directly in
 * the store with no field behind it.
 */
#include "core/state/PlayerStateManager.h"

#include <charconv>

#include "core/hostcalls/AdvertisingSeam.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "core/boot/Debug.h"
#include "core/state/PlatformServices.h"
#include "core/boot/SingletonInstance.h"
#include "engine/services/KeyValueStore.h"
#include "protocol/wire/AdBannerConfig.h"

namespace pellumo {

namespace {

// The whole text must be one decimal number in range. Empty text, "12a", " 12" and a value too
// large for 64 bits all give 0, so damaged data reads the same as an absent key.
int64_t ParseInt64(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return 0;
  return value;
}

int64_t ReadInt64(const engine::KeyValueStore& store, const char* key) { return ParseInt64(store.GetString(key, "0")); }

// The fallback serves only an absent key. A stored 2 reads as false even when the fallback is
// true.
bool ReadBool(const engine::KeyValueStore& store, const char* key, bool fallback) {
  return store.GetInt(key, fallback ? 1 : 0) == 1;
}

// Asked anew on each call, so a configuration that arrives later applies from the next count. The
// defaults stand in while the seam has no function or the function returns null; they are static
// because the caller receives a reference.
const wire::AdBannerConfig& CurrentAdConfig() {
  static const wire::AdBannerConfig defaults;
  const AdvertisingSeam& seam = AdvertisingSeam::Instance();
  if (seam.adBannerConfig) {
    if (const wire::AdBannerConfig* config = seam.adBannerConfig()) return *config;
  }
  return defaults;
}

// The spacing rule shared by the two counters: -1 shows nothing, 0 never divides, any other
// limit shows the interstitial on every value it divides.
void RequestInterstitialIfDue(int value, int limit, std::string_view adName, std::string_view adType, bool showLoading,
                              bool fullScreen) {
  // Zero has to leave here, since the remainder below would be undefined for it.
  if (limit == -1 || limit == 0) return;
  // With limit 3, the values 3, 6 and 9 request an ad and 4 does not. The value 0 is divisible by
  // any limit, so storing 0 requests one too.
  if (value % limit != 0) return;
  const AdvertisingSeam& seam = AdvertisingSeam::Instance();
  if (seam.showAd) seam.showAd(adName, adType, showLoading, fullScreen);
}

}  // namespace

PlayerStateManager& PlayerStateManager::Instance() { return SingletonInstance<PlayerStateManager>::Instance(); }

engine::KeyValueStore& PlayerStateManager::Store() const { return PlatformServices::Get().Store(); }

// Until this has run, the getters return the member initialisers, which equal the defaults used
// here; keep the two in step. Nothing is written, so an absent key stays absent until its setter
// is called.
void PlayerStateManager::Setup() {
  const engine::KeyValueStore& s = Store();
  token_ = s.GetString(Constant::TOKEN, "");
  userId_ = s.GetInt(Constant::USER_ID, 0);
  fbId_ = ReadInt64(s, Constant::FB_ID);
  fbName_ = s.GetString(Constant::FB_NAME, "");
  fbEmail_ = s.GetString(Constant::FB_EMAIL, "");
  fbPicture_ = s.GetString(Constant::FB_PICTURE, "");
  appleName_ = s.GetString(Constant::APPLE_NAME, "");
  appleEmail_ = s.GetString(Constant::APPLE_EMAIL, "");
  appleId_ = s.GetString(Constant::APPLE_ID, "");
  isMusicOn_ = ReadBool(s, Constant::IS_MUSIC_ON, true);
  isSoundOn_ = ReadBool(s, Constant::IS_SOUND_ON, true);
  isShockOn_ = ReadBool(s, Constant::IS_SHOCK_ON, true);
  bannerRewardCdTime_ = ReadInt64(s, Constant::BANNER_REWARD_CD_TIME);
  rankData_ = s.GetString(Constant::RANK_DATA, "");
  rankCdTime_ = ReadInt64(s, Constant::RANK_CD_TIME);
  versionRequestCdTime_ = ReadInt64(s, Constant::VERSION_CD_TIME);
  splashAdShowGap_ = s.GetInt(Constant::SPLASH_AD_SHOW_GAP, 2);
  isFirstInstall_ = ReadBool(s, Constant::IS_FIRST_INSTALL, true);
  loginCountDay_ = s.GetInt(Constant::LOGIN_COUNT_DAY, 0);
  // Starting at 2 means the first increment passes 3, so a limit of 3 is already met on the first
  // exit.
  exitSlotAdShowGap_ = s.GetInt(Constant::EXIT_SLOT_COUNT, 2);
  playTeaserAdShowGap_ = s.GetInt(Constant::PLAY_TEASER_COUNT, 0);
}

void PlayerStateManager::WriteString(const char* key, const std::string& value) {
  Store().SetString(key, value);
  Flush();
}

void PlayerStateManager::WriteInt(const char* key, int value) {
  Store().SetInt(key, value);
  Flush();
}

// A failed flush is only logged. The field keeps its new value and the session continues with it,
// but the change may be gone after a restart.
void PlayerStateManager::Flush() {
  // The failure text names the file and the database error, never a stored value.
  if (auto failure = Store().Flush()) Debug::LogError("player state not saved>>>>>>" + *failure);
}

// The parameter is moved from, so the write must use token_ and not value. The other string
// setters follow the same pattern.
void PlayerStateManager::SetToken(std::string value) {
  token_ = std::move(value);
  WriteString(Constant::TOKEN, token_);
}

void PlayerStateManager::SetUserId(int value) {
  userId_ = value;
  WriteInt(Constant::USER_ID, value);
}

void PlayerStateManager::SetFBId(int64_t value) {
  fbId_ = value;
  WriteInt64(Constant::FB_ID, value);
}

void PlayerStateManager::SetFBName(std::string value) {
  fbName_ = std::move(value);
  WriteString(Constant::FB_NAME, fbName_);
}

void PlayerStateManager::SetFBEmail(std::string value) {
  fbEmail_ = std::move(value);
  WriteString(Constant::FB_EMAIL, fbEmail_);
}

void PlayerStateManager::SetFBPicture(std::string value) {
  fbPicture_ = std::move(value);
  WriteString(Constant::FB_PICTURE, fbPicture_);
}

void PlayerStateManager::SetAPPLEName(std::string value) {
  appleName_ = std::move(value);
  WriteString(Constant::APPLE_NAME, appleName_);
}

void PlayerStateManager::SetAPPLEEmail(std::string value) {
  appleEmail_ = std::move(value);
  WriteString(Constant::APPLE_EMAIL, appleEmail_);
}

void PlayerStateManager::SetAPPLEId(std::string value) {
  appleId_ = std::move(value);
  WriteString(Constant::APPLE_ID, appleId_);
}

void PlayerStateManager::SetIsMusicOn(bool value) {
  isMusicOn_ = value;
  WriteBool(Constant::IS_MUSIC_ON, value);
}

void PlayerStateManager::SetIsSoundOn(bool value) {
  isSoundOn_ = value;
  WriteBool(Constant::IS_SOUND_ON, value);
}

void PlayerStateManager::SetIsShockOn(bool value) {
  isShockOn_ = value;
  WriteBool(Constant::IS_SHOCK_ON, value);
}

void PlayerStateManager::SetBannerRewardCdTime(int64_t value) {
  bannerRewardCdTime_ = value;
  WriteInt64(Constant::BANNER_REWARD_CD_TIME, value);
}

void PlayerStateManager::SetRankData(std::string value) {
  rankData_ = std::move(value);
  WriteString(Constant::RANK_DATA, rankData_);
}

// The stamp and the leaderboard text are saved by separate setters with a flush each, so a stop
// between the two calls can leave one new and the other old.
void PlayerStateManager::SetRankCdTime(int64_t value) {
  rankCdTime_ = value;
  WriteInt64(Constant::RANK_CD_TIME, value);
}

void PlayerStateManager::SetVersionRequestCdTime(int64_t value) {
  versionRequestCdTime_ = value;
  WriteInt64(Constant::VERSION_CD_TIME, value);
}

void PlayerStateManager::SetSplashAdShowGap(int value) {
  splashAdShowGap_ = value;
  WriteInt(Constant::SPLASH_AD_SHOW_GAP, value);
}

void PlayerStateManager::SetIsFirstInstall(bool value) {
  isFirstInstall_ = value;
  WriteBool(Constant::IS_FIRST_INSTALL, value);
}

void PlayerStateManager::SetLoginCountDay(int value) {
  loginCountDay_ = value;
  WriteInt(Constant::LOGIN_COUNT_DAY, value);
}

// Every call moves the stamp, so a second call on the same day answers false; ask once and keep
// the answer.
bool PlayerStateManager::IsFirstLoginDay() {
  const int64_t now = CommonUtil::GetTimeStamp();
  // Has to be read before the next line overwrites it. With no stamp stored it is 0, which
  // GetDateTime turns into 1 January 1970, so a first call on days 2 to 31 answers true.
  const int64_t last = ReadInt64(Store(), Constant::LAST_LOGIN_TIME);
  WriteInt64(Constant::LAST_LOGIN_TIME, now);
  return CommonUtil::GetDateTime(now).day > CommonUtil::GetDateTime(last).day;
}

// The ad is requested before the field changes, so code run by showAd still sees the old count
// through the getter. The new value is stored whether or not an ad was due.
void PlayerStateManager::SetExitSlotAdShowGap(int value) {
  RequestInterstitialIfDue(value, CurrentAdConfig().exitslot_showad_count, "PellumoGame_exitslots", "exitslots_int",
                           /*showLoading=*/false, /*fullScreen=*/true);
  exitSlotAdShowGap_ = value;
  WriteInt(Constant::EXIT_SLOT_COUNT, value);
}

// This counter starts at 0, so a limit of 3 is first met on the third play. Unlike the exit
// placement, it asks for the loading display.
void PlayerStateManager::SetPlayTeaserAdShowGap(int value) {
  RequestInterstitialIfDue(value, CurrentAdConfig().teaserAdGap, "Teaser_Int_Ad", "teaser_int",
                           /*showLoading=*/true, /*fullScreen=*/true);
  playTeaserAdShowGap_ = value;
  WriteInt(Constant::PLAY_TEASER_COUNT, value);
}

}  // namespace pellumo
