// Records of the account, configuration and shared reward commands: COMMON_CONFIG, COMMON_UPDATE,
// REGISTER, CONFIG, LOGIN, USERSTATUS, APP_REPORT, AD_BANNER_REWARD, OFFERWALLRECEIVE, MESSAGE.
// AD_CONFIG's records are in AdBannerConfig.h.
#pragma once

#include "protocol/wire/SendForm.h"
#include "protocol/wire/Shared.h"

namespace pellumo::wire {

// ---- requests --------------------------------------------------------------------------------

struct CommonConfigForm : SendForm {
  int pkg_ver = 6;
  std::int64_t app_id = 5;
  bool operator==(const CommonConfigForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(CommonConfigForm, SendForm, pkg_ver, app_id);

struct RegisterForm : SendForm {
  std::string device_id;
  int platform = 1;
  bool operator==(const RegisterForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(RegisterForm, SendForm, device_id, platform);

struct LoginForm : SendForm {
  int app_version = 6;
  std::int64_t facebook_id = 0;
  std::string facebook_email;
  std::string facebook_nickname;
  std::string facebook_avatar;
  std::string apple_user_id;
  std::string apple_user_name;
  std::string apple_user_email;
  std::string os_version;
  bool operator==(const LoginForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(LoginForm, SendForm, app_version, facebook_id, facebook_email, facebook_nickname,
                            facebook_avatar, apple_user_id, apple_user_name, apple_user_email, os_version);

struct AppReportForm : SendForm {
  std::string referrer;
  bool operator==(const AppReportForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(AppReportForm, SendForm, referrer);

struct AdBannerRewardForm : SendForm {
  std::string reward_key;  // a RewardTypeSend text
  bool operator==(const AdBannerRewardForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(AdBannerRewardForm, SendForm, reward_key);

struct OfferWallReceiveForm : SendForm {
  int platform_id = 1;          // OfferWallPlatformType
  std::string transaction_id;   // one id, or several joined by ","
  bool operator==(const OfferWallReceiveForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(OfferWallReceiveForm, SendForm, platform_id, transaction_id);

struct MessageForm : SendForm {
  int page_name = 0;  // page number, from 1
  int page_size = 0;
  bool operator==(const MessageForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(MessageForm, SendForm, page_name, page_size);

// ---- answers: COMMON_CONFIG --------------------------------------------------------------------

struct WheelConfig {
  bool enable = true;
  bool operator==(const WheelConfig&) const = default;
};
PELLUMO_WIRE_RECORD(WheelConfig, enable);

struct AppCommonConfig {
  int config_version = 1;
  WheelConfig wheel;
  WheelConfig withdraw;
  bool operator==(const AppCommonConfig&) const = default;
};
PELLUMO_WIRE_RECORD(AppCommonConfig, config_version, wheel, withdraw);

struct CommonAppConfig {
  AppCommonConfig app_config;
  bool operator==(const CommonAppConfig&) const = default;
};
PELLUMO_WIRE_RECORD(CommonAppConfig, app_config);

struct CommonConfig {
  int code = 0;
  CommonAppConfig data;
  bool operator==(const CommonConfig&) const = default;
};
PELLUMO_WIRE_RECORD(CommonConfig, code, data);

// ---- COMMON_UPDATE -----------------------------------------------------------------------------

struct NewAppData {
  std::string content;
  std::string app_name;
  std::string app_icon_url;
  std::string app_package_url;
  bool operator==(const NewAppData&) const = default;
};
PELLUMO_WIRE_RECORD(NewAppData, content, app_name, app_icon_url, app_package_url);

struct VersionData {
  int update = 0;  // 1 = show the update notice
  int version_code = 0;
  int type = 0;    // 3 = the notice's close button opens the store page
  std::string subject;
  std::string content;
  NewAppData new_app;
  bool operator==(const VersionData&) const = default;
};
PELLUMO_WIRE_RECORD(VersionData, update, version_code, type, subject, content, new_app);

struct VersionInfo {
  int code = 0;
  VersionData data;
  bool operator==(const VersionInfo&) const = default;
};
PELLUMO_WIRE_RECORD(VersionInfo, code, data);

// ---- REGISTER ----------------------------------------------------------------------------------

struct RegisterData {
  std::string token;
  int user_id = 0;
  int is_new = 0;  // 1 = the account was created by this registration
  bool operator==(const RegisterData&) const = default;
};
PELLUMO_WIRE_RECORD(RegisterData, token, user_id, is_new);

struct Register {
  int code = 0;
  RegisterData data;
  bool operator==(const Register&) const = default;
};
PELLUMO_WIRE_RECORD(Register, code, data);

// ---- CONFIG ------------------------------------------------------------------------------------

struct Level {
  int level = 0;
  int complete_scores = 0;
  int up_total_scores = 0;
  std::string level_title;
  bool operator==(const Level&) const = default;
};
PELLUMO_WIRE_RECORD(Level, level, complete_scores, up_total_scores, level_title);

struct Rate {
  int rate = 500000;       // coins per unit of cash
  std::string unit = "$";  // currency sign
  bool operator==(const Rate&) const = default;
};
PELLUMO_WIRE_RECORD(Rate, rate, unit);

// The player's profile and balances.
struct ConfigData {
  std::string user_name;
  std::string avatar;
  int coin = 0;
  int open_withdraw = 1;
  int message_red = 0;  // 1 = unread mail
  int best_record = 0;
  int system_time = 0;
  int success_number = 0;
  int failed_number = 0;
  int prop = 0;  // lanterns
  int max_topic_count = 0;
  int show_ad_by_day = 0;
  int sign_status = 0;  // 1 = today's sign-in is pending
  Level level;
  Energy energy;
  Rate rate;
  Dan dan;
  std::vector<int> gift_status;  // GiftStatus of the three gift boxes
  int gift_progress = 0;
  int dollar_win_status = 0;
  int teaser_level = 0;
  // The server's day (days since 1970-01-01 in its time zone) and the seconds from this answer
  // to the start of the next one, when the daily records (gift boxes, ad limits, sign-in)
  // reset; 0 when the server does not say.
  int server_day = 0;
  int next_day_seconds = 0;
  bool operator==(const ConfigData&) const = default;
};
PELLUMO_WIRE_RECORD(ConfigData, user_name, avatar, coin, open_withdraw, message_red, best_record, system_time,
                    success_number, failed_number, prop, max_topic_count, show_ad_by_day, sign_status, level,
                    energy, rate, dan, gift_status, gift_progress, dollar_win_status, teaser_level, server_day,
                    next_day_seconds);

struct Config {
  int code = 0;
  ConfigData data;
  bool operator==(const Config&) const = default;
};
PELLUMO_WIRE_RECORD(Config, code, data);

// ---- LOGIN -------------------------------------------------------------------------------------

struct LoginData {
  int coin = 0;
  int cash = 0;  // the coin balance in cents of the withdrawal currency
  bool operator==(const LoginData&) const = default;
};
PELLUMO_WIRE_RECORD(LoginData, coin, cash);

struct Login {
  int code = 0;
  LoginData data;
  bool operator==(const Login&) const = default;
};
PELLUMO_WIRE_RECORD(Login, code, data);

// ---- USERSTATUS --------------------------------------------------------------------------------

struct OfferWallInfo {
  std::string transaction_id;
  int amount = 0;
  int platform_id = 1;
  bool operator==(const OfferWallInfo&) const = default;
};
PELLUMO_WIRE_RECORD(OfferWallInfo, transaction_id, amount, platform_id);

struct UserStatusInfo {
  std::vector<OfferWallInfo> fyber_offer_wall_reward;  // completed offer-wall tasks not yet claimed
  int message_count = 0;                               // unread mail
  bool operator==(const UserStatusInfo&) const = default;
};
PELLUMO_WIRE_RECORD(UserStatusInfo, fyber_offer_wall_reward, message_count);

struct UserStatusData {
  int code = 0;
  UserStatusInfo data;
  bool operator==(const UserStatusData&) const = default;
};
PELLUMO_WIRE_RECORD(UserStatusData, code, data);

// ---- AD_BANNER_REWARD --------------------------------------------------------------------------

struct AdBannerReward {
  int reward_remaining_num = 0;  // rewarded views of this key still allowed today
  int add_reward = 0;            // amount just credited
  int reward = 0;                // the new balance of the rewarded currency
  int cd = 0;                    // energy countdown (energy rewards), else 0
  int reward_type = 0;           // RewardType
  bool operator==(const AdBannerReward&) const = default;
};
PELLUMO_WIRE_RECORD(AdBannerReward, reward_remaining_num, add_reward, reward, cd, reward_type);

struct AdBannerRewardData {
  int code = 0;
  AdBannerReward data;
  bool operator==(const AdBannerRewardData&) const = default;
};
PELLUMO_WIRE_RECORD(AdBannerRewardData, code, data);

// ---- OFFERWALLRECEIVE --------------------------------------------------------------------------

struct OfferWallReceiveInfo {
  int user_coin = 0;  // the coin balance after the claim
  bool operator==(const OfferWallReceiveInfo&) const = default;
};
PELLUMO_WIRE_RECORD(OfferWallReceiveInfo, user_coin);

struct OfferWallReceiveData {
  int code = 0;
  OfferWallReceiveInfo data;
  bool operator==(const OfferWallReceiveData&) const = default;
};
PELLUMO_WIRE_RECORD(OfferWallReceiveData, code, data);

// ---- MESSAGE -----------------------------------------------------------------------------------

struct MessageItem {
  int user_id = 0;
  std::string subject;
  std::string content;
  int scenario_id = 0;
  std::int64_t time_stamps = 0;  // Unix seconds
  bool operator==(const MessageItem&) const = default;
};
PELLUMO_WIRE_RECORD(MessageItem, user_id, subject, content, scenario_id, time_stamps);

struct MessageData {
  std::vector<MessageItem> list;
  bool operator==(const MessageData&) const = default;
};
PELLUMO_WIRE_RECORD(MessageData, list);

struct Message {
  int code = 0;
  MessageData data;
  bool operator==(const Message&) const = default;
};
PELLUMO_WIRE_RECORD(Message, code, data);

// APP_REPORT answers with an empty data object.
struct AppReport {
  int code = 0;
  EmptyData data;
  bool operator==(const AppReport&) const = default;
};
PELLUMO_WIRE_RECORD(AppReport, code, data);

}  // namespace pellumo::wire
