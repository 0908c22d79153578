#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/ReportValue.h"

namespace pellumo {

// A value crossing the host boundary: an argument of a host method or its result.
using HostValue = std::variant<std::monostate, bool, int, int64_t, double, std::string>;

// The host application the game runs in, called by method name. The desktop host implements it
// in host/; tests install their own.
class IHostActivity {
 public:
  virtual ~IHostActivity() = default;
  virtual HostValue Call(std::string_view method, const std::vector<HostValue>& args) = 0;
};

// Where a share goes.
enum class ShareChannel { App = 0, Facebook = 1, Twitter = 2, Whatsapp = 3, Messenger = 4, System = 5 };

// Calls methods of the host by name and returns their results synchronously; one typed call
// per host method, with the host's argument order. Asynchronous answers come back as messages
// to Main (OnAdCallback, OnAdLoadSuccessCallback, OnSkipSplashAd). Main thread only.
//
// Without a host every call does nothing and reads as empty text, false or nothing.
class NativeCallUtil {
 public:
  static NativeCallUtil& Instance();

  void SetHost(std::shared_ptr<IHostActivity> host) { host_ = std::move(host); }
  IHostActivity* host() const { return host_.get(); }

  // Calls `method` with `args`; without a host nothing happens and the result is empty.
  HostValue Call(std::string_view method, const std::vector<HostValue>& args = {});

  // "encryption": the request body for `json`. The plain text may carry the token: never log it.
  std::string Encryption(std::string_view json);
  // "isDebug": a debug build (test base URLs, logging).
  bool IsDebug();
  // "getVersionName": the version label.
  std::string GetVersionName();
  // "getTKString": the "tk" header value.
  std::string GetTKString();
  // "getReferrers": the install referrer, "" when none.
  std::string GetReferrers();
  // "reportEvent": one analytics event as its three texts.
  void ReportEvent(std::string_view category, std::string_view eventName, std::string_view param);
  // The five report forms; each sends the texts of `category` and `eventName` and builds the
  // parameter string from "type=" + the text of `type` (core/hostcalls/NativeCallUtilReport.cpp):
  //   (..)                         "type=T"; also logs the report
  //   (.., way, id)                "type=T&way=<way's text>", then "&id=<id>" when there is an id
  //   (.., way text)               "type=T&way=<the text unchanged>"
  //   (.., value)                  "type=T&value=<value>"
  //   (.., attr, adName, isCache, platform)
  //                                "type=T&attr=<attr>&id=<adName's text>&way=<0|1>&platform=<platform>",
  //                                followed by the attribution event "ga_ad" when the event is ga_ad
  void ReportEvent(Category category, EventName eventName, ReportEventType type);
  void ReportEvent(Category category, EventName eventName, ReportEventType type, WayType way,
                   std::optional<ReportValue> id = std::nullopt);
  void ReportEvent(Category category, EventName eventName, ReportEventType type, std::string_view way);
  void ReportEvent(Category category, EventName eventName, ReportEventType type, ReportValue value);
  void ReportEvent(Category category, EventName eventName, ReportEventType type, AttrType attr, AdName adName,
                   bool isCache, std::string_view platform);
  // "sendAttribution": an attribution event.
  void SendAttribution(std::string_view eventName);
  // "initAttributionSDK".
  void InitAttributionSDK(int userId);
  // "startByAntiSpamSdk" with ("pellumo", user id, "gp"), then "loginByAntiSpamSdk" (user id).
  void StartByAntiSpamSdk(int userId);
  void LoginByAntiSpamSdk(int userId);
  // "initAdSDK" with the user id as decimal text.
  void InitAdSDK(std::string_view userId);
  // Host-served ads, by the texts of the ad name and the ad type.
  void ShowAd(std::string_view adName, std::string_view adType);
  void HideAd(std::string_view adName, std::string_view adType);
  void PreloadAd(std::string_view adName, std::string_view adType);
  // "share": true when the host shared.
  bool Share(std::string_view storePageUrl, std::string_view title, std::string_view text, ShareChannel channel);
  // "contactUs": the contact action for the player, addressed to `supportEmail`.
  void ContactUs(int userId, std::string_view supportEmail);
  // "shock": vibrates, but only while the player's vibration switch is on.
  void Shock();

  // The share buttons' operation: shares the store page (a setting) with the title "Pellumo" on
  // `channel` and calls `callback` with whether it was shared. Facebook does not go through the
  // host but through the social layer's share; its outcome is also shown as a toast.
  void Share(ShareChannel channel, std::function<void(bool)> callback);
  // The side menu's contact action: the stored user id and the support address setting.
  void ContactUs();

  // The social layer's link share (url, title, completion with success), used for Facebook.
  using LinkShare = std::function<void(const std::string& url, const std::string& title, std::function<void(bool)> done)>;
  void SetFacebookShare(LinkShare share) { facebookShare_ = std::move(share); }

 private:
  std::string CallText(std::string_view method, const std::vector<HostValue>& args = {});

  std::shared_ptr<IHostActivity> host_;
  LinkShare facebookShare_;
};

}  // namespace pellumo
