#pragma once

#include <cstdint>
#include <string>

namespace engine {
class KeyValueStore;
}

namespace pellumo {

// Everything that must survive a restart on this device: the server identity, the linked social
// accounts, the sound switches, cool-down stamps, launch counters and the counters that space
// out interstitials. Setup reads every key once into fields; every setter assigns the field,
// writes the key and flushes the store before it returns (write-through). Nothing is deleted.
//
// Stored forms: bools as the int 1 or 0 (true exactly when the stored int is 1), 64-bit numbers
// as decimal text, time stamps in seconds of the game clock (CommonUtil::GetTimeStamp).
//
// The token is a secret: it is kept in the store (an owner-only file) and never logged.
class PlayerStateManager {
 public:
  static PlayerStateManager& Instance();

  // Reads every key except "LAST_LOGIN_TIME", with its default when absent. Called once at
  // start-up, before any other use.
  void Setup();

  // Access token from registration; "" means not registered yet.
  const std::string& Token() const { return token_; }
  void SetToken(std::string value);
  int UserId() const { return userId_; }
  void SetUserId(int value);

  // Linked Facebook account; FBId 0 means none.
  int64_t FBId() const { return fbId_; }
  void SetFBId(int64_t value);
  const std::string& FBName() const { return fbName_; }
  void SetFBName(std::string value);
  const std::string& FBEmail() const { return fbEmail_; }
  void SetFBEmail(std::string value);
  const std::string& FBPicture() const { return fbPicture_; }
  void SetFBPicture(std::string value);

  // Sign in with Apple.
  const std::string& APPLEName() const { return appleName_; }
  void SetAPPLEName(std::string value);
  const std::string& APPLEEmail() const { return appleEmail_; }
  void SetAPPLEEmail(std::string value);
  const std::string& APPLEId() const { return appleId_; }
  void SetAPPLEId(std::string value);

  // Switches, all on by default.
  bool IsMusicOn() const { return isMusicOn_; }
  void SetIsMusicOn(bool value);
  bool IsSoundOn() const { return isSoundOn_; }
  void SetIsSoundOn(bool value);
  bool IsShockOn() const { return isShockOn_; }
  void SetIsShockOn(bool value);

  // Time stamp until which the hub's banner reward cools down.
  int64_t BannerRewardCdTime() const { return bannerRewardCdTime_; }
  void SetBannerRewardCdTime(int64_t value);
  // Raw answer text of the last leaderboard command, and the stamp until which it is reused.
  const std::string& RankData() const { return rankData_; }
  void SetRankData(std::string value);
  int64_t RankCdTime() const { return rankCdTime_; }
  void SetRankCdTime(int64_t value);
  // Stamp that decides whether the version command is sent.
  int64_t VersionRequestCdTime() const { return versionRequestCdTime_; }
  void SetVersionRequestCdTime(int64_t value);

  // Launches between splash ads (2 until the server says otherwise).
  int SplashAdShowGap() const { return splashAdShowGap_; }
  void SetSplashAdShowGap(int value);
  // True until the first launch has passed its splash-ad check.
  bool IsFirstInstall() const { return isFirstInstall_; }
  void SetIsFirstInstall(bool value);
  // Launches so far; never reset.
  int LoginCountDay() const { return loginCountDay_; }
  void SetLoginCountDay(int value);

  // Records now as the last check and tells whether now's day of the month is greater than the
  // last check's (only the day of the month is compared, so the 1st after the 31st is false).
  bool IsFirstLoginDay();

  // Interstitial spacing counters. Callers pass the old value plus 1. Before storing, the
  // advertising configuration's limit n (exitslot_showad_count, teaserAdGap) decides: -1 shows
  // nothing; otherwise a value divisible by n requests the placement's interstitial (0 never).
  int ExitSlotAdShowGap() const { return exitSlotAdShowGap_; }
  void SetExitSlotAdShowGap(int value);
  int PlayTeaserAdShowGap() const { return playTeaserAdShowGap_; }
  void SetPlayTeaserAdShowGap(int value);

 private:
  engine::KeyValueStore& Store() const;
  void WriteString(const char* key, const std::string& value);
  void WriteInt(const char* key, int value);
  void WriteBool(const char* key, bool value) { WriteInt(key, value ? 1 : 0); }
  void WriteInt64(const char* key, int64_t value) { WriteString(key, std::to_string(value)); }
  void Flush();

  std::string token_;
  int userId_ = 0;
  int64_t fbId_ = 0;
  std::string fbName_;
  std::string fbEmail_;
  std::string fbPicture_;
  std::string appleName_;
  std::string appleEmail_;
  std::string appleId_;
  bool isMusicOn_ = true;
  bool isSoundOn_ = true;
  bool isShockOn_ = true;
  int64_t bannerRewardCdTime_ = 0;
  std::string rankData_;
  int64_t rankCdTime_ = 0;
  int64_t versionRequestCdTime_ = 0;
  int splashAdShowGap_ = 2;
  bool isFirstInstall_ = true;
  int loginCountDay_ = 0;
  int exitSlotAdShowGap_ = 2;
  int playTeaserAdShowGap_ = 0;
};

}  // namespace pellumo
