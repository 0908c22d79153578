// The start-up chain: common configuration, version check, registration (or the stored token),
// game configuration, login, user status, advertising configuration, and then the sign-in
// configuration. Each answer stores its data, announces it and sends the next command; a step
// whose command fails leaves the chain where it is until the startup screen restarts it.

#include "core/panels/AlertData.h"
#include "core/util/CommonUtil.h"
#include "core/boot/Debug.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlatformServices.h"
#include "core/state/PlayerStateManager.h"
#include "protocol/AnswerReader.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void HttpManager::RequestCommonConfig() {
  // The chain reads the day's records itself: the day watch waits until it has.
  nextDayAt_ = 0;
  Post(CmdEnum::COMMON_CONFIG, wire::CommonConfigForm{}, Bind(&HttpManager::OnCommonConfig),
       false);
}

bool HttpManager::OnCommonConfig(const std::string& answer) {
  auto read = ReadAnswer<wire::CommonConfig>(answer, CmdEnum::COMMON_CONFIG);
  if (!read) return false;
  appCommonConfig_ = read->data.app_config;
  DispatchEvent(EventType::COMMON_CONFIG);
  RequestCommonUpdate();
  return true;
}

// The version check runs once a day: when the stamp of the last version answer is at least
// VERSION_CHECK_INTERVAL seconds old (a fresh install's stamp is 0), or lies in the future
// because the device clock was set back.
void HttpManager::RequestCommonUpdate() {
  const std::int64_t now = CommonUtil::GetTimeStamp();
  const std::int64_t last = PlayerStateManager::Instance().VersionRequestCdTime();
  const bool due = now < last || now - last >= VERSION_CHECK_INTERVAL;
  if (!due) {
    DispatchEvent(EventType::VERSION);
    RequestRegister();
    return;
  }
  Post(CmdEnum::COMMON_UPDATE, wire::CommonConfigForm{}, Bind(&HttpManager::OnVersion),
       false);
}

bool HttpManager::OnVersion(const std::string& answer) {
  auto read = ReadAnswer<wire::VersionInfo>(answer, CmdEnum::COMMON_UPDATE);
  if (!read) return false;
  const wire::VersionData& version = read->data;
  if (version.update == 1) {
    // The close button carries the action; OK only closes. The alert does not hold the chain.
    AlertData alert;
    alert.title = version.subject;
    if (version.new_app.content.empty()) {
      alert.msg = version.content;
      if (version.type == 3) {
        alert.onClose = [url = StorePageUrl()] { CommonUtil::OpenURL(url); };
      }
    } else {
      // The address comes from the server: the opener takes only web addresses.
      alert.msg = version.new_app.content;
      alert.onClose = [url = version.new_app.app_package_url] { CommonUtil::OpenURL(url); };
    }
    ModuleManager::Instance().Show(ModuleType::AlertPanel, alert);
  }
  PlayerStateManager::Instance().SetVersionRequestCdTime(CommonUtil::GetTimeStamp());
  DispatchEvent(EventType::VERSION);
  RequestRegister();
  return true;
}

void HttpManager::RequestRegister() {
  PlayerStateManager& player = PlayerStateManager::Instance();
  if (player.Token().empty()) {
    wire::RegisterForm form;
    form.device_id = PlatformServices::Get().DeviceId();
    // The device id identifies the player: it is sent, never logged.
    Debug::Log("deviceId>>>>>>:(hidden)");
    Post(CmdEnum::REGISTER, std::move(form), Bind(&HttpManager::OnRegister), false);
  } else {
    DispatchEvent(EventType::REGISTER);
    RequestConfig();
  }
  // On a first launch the id is still 0 here: the registration answer has not arrived.
  if (hooks().initOfferWall) hooks().initOfferWall(std::to_string(player.UserId()));
}

bool HttpManager::OnRegister(const std::string& answer) {
  auto read = ReadAnswer<wire::Register>(answer, CmdEnum::REGISTER);
  if (!read) return false;
  PlayerStateManager& player = PlayerStateManager::Instance();
  player.SetToken(read->data.token);
  player.SetUserId(read->data.user_id);
  isNewbie_ = read->data.is_new == 1;
  RequestAppReport();
  DispatchEvent(EventType::REGISTER);
  RequestConfig();
  return true;
}

// Only after a fresh registration, and only when the host knows an install referrer.
void HttpManager::RequestAppReport() {
  std::string referrer = NativeCallUtil::Instance().GetReferrers();
  if (referrer.empty()) return;
  wire::AppReportForm form;
  form.referrer = std::move(referrer);
  Post(CmdEnum::APP_REPORT, std::move(form), nullptr, false);
}

void HttpManager::RequestConfig() {
  Post(CmdEnum::CONFIG, wire::RegisterForm{}, Bind(&HttpManager::OnConfig), false);
}

bool HttpManager::OnConfig(const std::string& answer) {
  if (!StoreConfig(answer)) return false;
  RequestLogin();
  return true;
}

void HttpManager::RequestConfigOnly() {
  Post(CmdEnum::CONFIG, wire::RegisterForm{}, [this](const std::string& answer) { return StoreConfig(answer); },
       false);
}

bool HttpManager::StoreConfig(const std::string& answer) {
  auto read = ReadAnswer<wire::Config>(answer, CmdEnum::CONFIG);
  if (!read) return false;
  configData_ = std::move(read->data);
  if (configData_->next_day_seconds > 0) pendingNextDayAt_ = CommonUtil::GetTimeStamp() + configData_->next_day_seconds;
  if (!dayWatchOn_) {
    if (Main* main = Main::Instance()) {
      main->RunInUpdate(Action::Of(this, &HttpManager::WatchServerDay));
      dayWatchOn_ = true;
    }
  }
  DispatchEvent(EventType::CONFIG);
  return true;
}

void HttpManager::RequestDayRecords() {
  dayRefreshing_ = true;
  // Yesterday's sign-in week and ad-spin count must not answer from the caches.
  signConfigData_.reset();
  slotConfig_.reset();
  Post(CmdEnum::CONFIG, wire::RegisterForm{},
       [this](const std::string& answer) {
         if (!StoreConfig(answer)) return false;
         RequestAdBannerConfig();  // which asks for the sign-in week
         return true;
       },
       false);
}

void HttpManager::DayRecordsIn() {
  // The sign-in week is the last of the day's records: the day they belong to is the one
  // watched from now on.
  if (pendingNextDayAt_ > 0) nextDayAt_ = pendingNextDayAt_;
  if (dayRefreshing_) {
    dayRefreshing_ = false;
    dayRetryAt_ = 0;
    serverDayChanged_.Invoke();
  }
}

void HttpManager::WatchServerDay() {
  if (nextDayAt_ <= 0) return;
  const std::int64_t now = CommonUtil::GetTimeStamp();
  if (now < nextDayAt_ || now < dayRetryAt_) return;
  dayRetryAt_ = now + DAY_REFRESH_RETRY_SECONDS;
  Debug::Log("server day>>>>>>a new day: the day's records are asked for again");
  RequestDayRecords();
}

// Also sent again after a social login, which re-runs the chain from here.
void HttpManager::RequestLogin() {
  const PlayerStateManager& player = PlayerStateManager::Instance();
  wire::LoginForm form;
  form.facebook_id = player.FBId();
  form.facebook_email = player.FBEmail();
  form.facebook_nickname = player.FBName();
  form.facebook_avatar = player.FBPicture();
  form.apple_user_id = player.APPLEId();
  form.apple_user_name = player.APPLEName();
  form.apple_user_email = player.APPLEEmail();
  Post(CmdEnum::LOGIN, std::move(form), Bind(&HttpManager::OnLogin), false);
}

bool HttpManager::OnLogin(const std::string& answer) {
  auto read = ReadAnswer<wire::Login>(answer, CmdEnum::LOGIN);
  if (!read) return false;
  DispatchEvent(EventType::LOGIN, read->data);
  RequestUserStatus();
  return true;
}

void HttpManager::RequestUserStatus() {
  Post(CmdEnum::USERSTATUS, nullptr, Bind(&HttpManager::OnUserStatus), false);
}

bool HttpManager::OnUserStatus(const std::string& answer) {
  auto read = ReadAnswer<wire::UserStatusData>(answer, CmdEnum::USERSTATUS);
  if (!read) return false;
  userStatusData_ = std::move(*read);
  DispatchEvent(EventType::USER_STATUS, *userStatusData_);
  RequestAdBannerConfig();
  return true;
}

void HttpManager::RequestAdBannerConfig() {
  Post(CmdEnum::AD_CONFIG, SendData::Kept(&adBannerConfigForm_),
       Bind(&HttpManager::OnAdBannerConfig), false);
}

bool HttpManager::OnAdBannerConfig(const std::string& answer) {
  auto read = ReadAnswer<wire::AdBannerConfigData>(answer, CmdEnum::AD_CONFIG);
  if (!read) return false;
  adBannerConfig_ = std::move(read->data.app_config);
  adBannerGameConfig_ = read->data.game_config;
  PlayerStateManager::Instance().SetSplashAdShowGap(adBannerConfig_->splash_ad_show_gap);
  DispatchEvent(EventType::AD_BANNER_CONFIG);
  RequestSignConfig();  // the end of the chain
  return true;
}

}  // namespace pellumo
