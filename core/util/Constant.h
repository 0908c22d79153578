/*
 * Holds compile-time values only: two durations in seconds, player-facing messages, picture and
 * shop identifiers, and the string keys of the persisted player state. Nothing here runs or keeps
 * state, and no Constant object is needed to read a member. Static constexpr members are
 * implicitly inline, so many sources can include the header without a separate definition. The
 * texts are plain const char pointers, so == between two of them compares addresses; compare
 * through std::string or std::string_view instead.
 */
#pragma once

namespace pellumo {

// The game's fixed texts and numbers.
struct Constant {
  // In seconds, to match the whole-second stamps of CommonUtil::GetTimeStamp: 300 is five minutes.
  static constexpr int AD_CD_TIME = 300;             // seconds the hub's banner reward cools down
  // Also in seconds: 3600 is one hour. This is the length of the wait, while RANK_CD_TIME below is
  // a storage key.
  static constexpr int RANK_REQUEST_CD_TIME = 3600;  // seconds a leaderboard answer is reused

  static constexpr const char* EXIT_TIP = "Press back again to exit!";
  // The embedded \n splits the message over two lines, so the text that shows it needs room for
  // both.
  static constexpr const char* NETWORK_ERROR_TIP = "Network error.\nPlease check your network connection.";
  static constexpr const char* AD_IS_NOT_READY = "Advertising is not ready yet!";
  static constexpr const char* AD_BANNER_LIMIT_TIP = "Advertising limit has been reached.";
  // The answer of a button whose screen is not in this build yet.
  static constexpr const char* COMING_SOON = "Coming soon!";
  static constexpr const char* BATTLE_NO_AD_TIMES = "No times to watch ads";
  static constexpr const char* LOGIN_FAIL = "Login Fail";
  static constexpr const char* LOGIN_SUCCESS = "Login Success";
  static constexpr const char* FB_INIT_FAIL = "Failed to Initialize the Facebook SDK";
  static constexpr const char* SHARE_FAIL = "ShareLink Faild";
  static constexpr const char* SHARE_SUCCESS = "ShareLink Success";
  static constexpr const char* OFFER_WALL_NOT_READY = "Offer Wall Not Ready,Please Try again Later";
  // {0} is a literal placeholder. Nothing here fills it in, so the caller has to substitute the
  // number before the text is shown.
  static constexpr const char* OFFER_WALL_REWARD_CONTENT = "You have finished {0} offer wall mission.";
  static constexpr const char* ENOUGH_LANTERN = "No enough hint";
  static constexpr const char* DONOT_SIGNIN = "Do not sign in!";
  static constexpr const char* CONFIRM_LEAVE_QUIZ = "Are you sure to leave game??\nThe more answers,the more rewards!";
  static constexpr const char* TEASER_OVER = "More Challenge is coming...";
  static constexpr const char* CASH_OUT_SUCCESS = "Submit Suceesfully. Please Wait for Review.";
  static constexpr const char* ACCOUT_NOT_SAME = "Please enter the same account!";
  static constexpr const char* ACCOUNT_NOT_NULL = "Please enter your Account!";
  static constexpr const char* ACCOUNT_NOT_EMAIL = "Please input a valid email!";
  static constexpr const char* MUST_LOGIN_FB = "Please login your Facebook Account!";
  static constexpr const char* ISSUING_COUNTRY = "Unpublished Country";
  static constexpr const char* ANDROID_LOGIN_TIP =
      "Google is not a sponsor nor is involved in any way with these contests or sweepstakes.";
  static constexpr const char* DEFAULT_PLAYER_ICON = "defaultPlayerIcon";
  // A fragment that marks the game's own avatar addresses, not a complete address;
  // CommonUtil::LoadAvatar describes the picture size such addresses get.
  static constexpr const char* CDN_ICON_URL = "player_avatar";
  static constexpr const char* LANTERN_SHOP_ID = "hints_10";
  static constexpr const char* ENERGY_SHOP_ID = "energy_10";
  static constexpr const char* SIGN_COIN_ICON = "signCoinIcon";
  static constexpr const char* SIGN_LIGHT_ICON = "signLightIcon";
  static constexpr const char* SIGN_GIFT_ICON = "signGiftIcon";

  // Persisted keys of the player state.
  static constexpr const char* TOKEN = "TOKEN";
  // Each key's text equals its constant's name. Renaming the constant is harmless, but changing
  // the quoted text makes values already stored under the old key unreachable.
  static constexpr const char* USER_ID = "USER_ID";
  static constexpr const char* FB_ID = "FB_ID";
  static constexpr const char* FB_NAME = "FB_NAME";
  static constexpr const char* FB_EMAIL = "FB_EMAIL";
  static constexpr const char* FB_PICTURE = "FB_PICTURE";
  static constexpr const char* APPLE_NAME = "APPLE_NAME";
  static constexpr const char* APPLE_EMAIL = "APPLE_EMAIL";
  static constexpr const char* APPLE_ID = "APPLE_ID";
  // SoundManager doesn't use the switch keys itself; it reads and flips music and sound through
  // PlayerStateManager.
  static constexpr const char* IS_MUSIC_ON = "IS_MUSIC_ON";
  static constexpr const char* IS_SOUND_ON = "IS_SOUND_ON";
  static constexpr const char* IS_SHOCK_ON = "IS_SHOCK_ON";
  static constexpr const char* BANNER_REWARD_CD_TIME = "BANNER_REWARD_CD_TIME";
  static constexpr const char* RANK_DATA = "RANK_DATA";
  static constexpr const char* RANK_CD_TIME = "RANK_CD_TIME";
  static constexpr const char* VERSION_CD_TIME = "VERSION_CD_TIME";
  static constexpr const char* SPLASH_AD_SHOW_GAP = "SPLASH_AD_SHOW_GAP";
  static constexpr const char* IS_FIRST_INSTALL = "IS_FIRST_INSTALL";
  static constexpr const char* LOGIN_COUNT_DAY = "LOGIN_COUNT_DAY";
  static constexpr const char* LAST_LOGIN_TIME = "LAST_LOGIN_TIME";
  static constexpr const char* EXIT_SLOT_COUNT = "EXIT_SLOT_COUNT";
  static constexpr const char* PLAY_TEASER_COUNT = "PLAY_TEASER_COUNT";
};

}  // namespace pellumo
