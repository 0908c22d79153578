/*
 * Wraps the host's string-keyed calls in typed methods: arguments are packed into a HostValue
 * list, passed through Call, and the result is unwrapped by type. CallText and the bool checks
 * accept only the exact alternative they expect, so an answer of another type reads as empty text
 * or false. The argument-light forms at the end fill in the store page, support address and user
 * id from AppSettings and PlayerStateManager. Facebook sharing leaves this path and runs through
 * the function given to SetFacebookShare, so that must be set first.
 */
#include "core/hostcalls/NativeCallUtil.h"

#include "core/state/AppSettings.h"
#include "core/util/Constant.h"
#include "core/state/PlayerStateManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/boot/SingletonInstance.h"

namespace pellumo {

namespace {
constexpr const char* kShareTitle = "Pellumo";
constexpr const char* kShareText = "Play Pellumo";

// Makes an owned copy, since a string_view does not convert implicitly to the std::string
// alternative of HostValue.
HostValue Text(std::string_view s) { return std::string(s); }
}  // namespace

NativeCallUtil& NativeCallUtil::Instance() { return SingletonInstance<NativeCallUtil>::Instance(); }

HostValue NativeCallUtil::Call(std::string_view method, const std::vector<HostValue>& args) {
  if (!host_) return {};
  return host_->Call(method, args);
}

std::string NativeCallUtil::CallText(std::string_view method, const std::vector<HostValue>& args) {
  HostValue v = Call(method, args);
  // get_if yields null for any other alternative, including the monostate returned without a host.
  // Moving the string out is fine because v is a local about to go.
  if (auto* s = std::get_if<std::string>(&v)) return std::move(*s);
  return {};
}

std::string NativeCallUtil::Encryption(std::string_view json) { return CallText("encryption", {Text(json)}); }

bool NativeCallUtil::IsDebug() {
  HostValue v = Call("isDebug");
  // The type is tested before std::get, which would throw on a mismatch; an int 1 from the host
  // therefore counts as false.
  return std::holds_alternative<bool>(v) && std::get<bool>(v);
}

std::string NativeCallUtil::GetVersionName() { return CallText("getVersionName"); }

std::string NativeCallUtil::GetTKString() { return CallText("getTKString"); }

std::string NativeCallUtil::GetReferrers() { return CallText("getReferrers"); }

void NativeCallUtil::ReportEvent(std::string_view category, std::string_view eventName, std::string_view param) {
  Call("reportEvent", {Text(category), Text(eventName), Text(param)});
}

void NativeCallUtil::SendAttribution(std::string_view eventName) { Call("sendAttribution", {Text(eventName)}); }

void NativeCallUtil::InitAttributionSDK(int userId) { Call("initAttributionSDK", {userId}); }

void NativeCallUtil::StartByAntiSpamSdk(int userId) {
  Call("startByAntiSpamSdk", {Text("pellumo"), userId, Text("gp")});
}

void NativeCallUtil::LoginByAntiSpamSdk(int userId) { Call("loginByAntiSpamSdk", {userId}); }

void NativeCallUtil::InitAdSDK(std::string_view userId) { Call("initAdSDK", {Text(userId)}); }

void NativeCallUtil::ShowAd(std::string_view adName, std::string_view adType) {
  Call("showAd", {Text(adName), Text(adType)});
}

void NativeCallUtil::HideAd(std::string_view adName, std::string_view adType) {
  Call("hideAd", {Text(adName), Text(adType)});
}

void NativeCallUtil::PreloadAd(std::string_view adName, std::string_view adType) {
  Call("preloadAd", {Text(adName), Text(adType)});
}

bool NativeCallUtil::Share(std::string_view storePageUrl, std::string_view title, std::string_view text,
                           ShareChannel channel) {
  // The channel crosses as its enum number, so Whatsapp arrives as 3; renumbering ShareChannel
  // changes what the host receives.
  HostValue v = Call("share", {Text(storePageUrl), Text(title), Text(text), static_cast<int>(channel)});
  return std::holds_alternative<bool>(v) && std::get<bool>(v);
}

void NativeCallUtil::ContactUs(int userId, std::string_view supportEmail) {
  Call("contactUs", {userId, Text(supportEmail)});
}

void NativeCallUtil::Shock() {
  if (!PlayerStateManager::Instance().IsShockOn()) return;
  Call("shock");
}

void NativeCallUtil::Share(ShareChannel channel, std::function<void(bool)> callback) {
  const std::string& url = AppSettings::Current().storePageUrl;
  if (channel != ShareChannel::Facebook) {
    // Four arguments select the bool overload above, whose result is already known on return, so
    // the callback runs before this method ends. No toast is shown on this branch.
    const bool shared = Share(url, kShareTitle, kShareText, channel);
    if (callback) callback(shared);
    return;
  }
  // Owns the callback, because the social layer may complete after this method has returned. Both
  // Facebook outcomes, including the missing layer below, end here, so toast and callback stay
  // paired, toast first.
  auto finish = [callback = std::move(callback)](bool shared) {
    PopMessageUtil::Instance().ShowSimpleItem(shared ? Constant::SHARE_SUCCESS : Constant::SHARE_FAIL,
                                              POPTYPE::normal, 1.5f);
    if (callback) callback(shared);
  };
  if (!facebookShare_) {
    finish(false);  // no social layer: nothing can be shared there
    return;
  }
  facebookShare_(url, kShareTitle, std::move(finish));
}

void NativeCallUtil::ContactUs() {
  ContactUs(PlayerStateManager::Instance().UserId(), AppSettings::Current().supportEmail);
}

}  // namespace pellumo
