/*
 * Keeps at most one offer wall ready and opens it on request. Init starts the SDK and asks for a
 * wall, OnAdAvailable stores it in ofwAd_, ShowOfferWall uses it up, and OnAdFinished asks for the
 * next. The SDK's notices arrive only while listening is switched on through AddEventListens, so
 * without it no wall is ever stored.
 */
#include "host/OfferWallUtil.h"

#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlayerStateManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/boot/SingletonInstance.h"
#include "core/util/SoundManager.h"
#include "host/MonetisationSettings.h"
#include "protocol/HttpManager.h"

namespace pellumo {

OfferWallUtil& OfferWallUtil::Instance() { return SingletonInstance<OfferWallUtil>::Instance(); }

void OfferWallUtil::SetSdk(IOfferWallSdk* sdk) {
  // Disconnects the previous SDK so that its notices no longer reach this object. The listening
  // state carries over to the new one below.
  if (sdk_ && sdk_ != sdk) sdk_->SetCallbacks({});
  sdk_ = sdk;
  if (listening_) AddEventListens();
}

void OfferWallUtil::Init(const std::string& uid) {
  // Without a real user id the start is put off until REGISTER. The flag keeps repeated calls from
  // adding a second listener: Init("0") twice registers one.
  if (uid.empty() || uid == "0") {
    if (!waitingForRegister_) {
      waitingForRegister_ = true;
      HttpManager::Instance().AddEventListener(EventType::REGISTER, EventListener::Of(this, &OfferWallUtil::OnRegister));
    }
    return;
  }
  startedUid_ = uid;
  const OfferWallSettings& settings = MonetisationSettings::Current().offerWall;
  if (sdk_) sdk_->Start(settings.appId, uid, settings.securityToken);
  GetRequest();
}

void OfferWallUtil::OnRegister(const BaseEvent&) {
  const int userId = PlayerStateManager::Instance().UserId();
  // Still no id, so the listener stays for a later REGISTER. With an id of 4711 it is removed and
  // Init("4711") runs.
  if (userId == 0) return;
  waitingForRegister_ = false;
  HttpManager::Instance().RemoveEventListener(EventType::REGISTER, EventListener::Of(this, &OfferWallUtil::OnRegister));
  Init(std::to_string(userId));
}

void OfferWallUtil::GetRequest() {
  if (sdk_) sdk_->RequestOfferWall();
}

void OfferWallUtil::ShowOfferWall() {
  // Reported before the check, so taps on a wall that is not ready are counted too.
  NativeCallUtil::Instance().ReportEvent(Category::PellumoPage, EventName::ga_game_wall, ReportEventType::tab);
  if (!ofwAd_) {
    PopMessageUtil::Instance().ShowSimpleItem(kNotReadyToast, POPTYPE::normal, 1.5f);
    return;
  }
  if (sdk_) sdk_->Show(*ofwAd_);
  // Cleared only after Show, which receives a reference to the held ad. Until another wall
  // arrives, a further tap gets the toast.
  ofwAd_ = nullptr;
}

void OfferWallUtil::AddEventListens() {
  // Set even when there is no SDK yet; SetSdk reads it and connects the callbacks then.
  listening_ = true;
  if (!sdk_) return;
  IOfferWallSdk::Callbacks c;
  c.onNativeError = [this](const std::string& message) { OnNativeError(message); };
  c.onAdAvailable = [this](std::shared_ptr<IOfferWallSdk::Ad> ad) { OnAdAvailable(std::move(ad)); };
  c.onAdNotAvailable = [this](IOfferWallSdk::Format format) { OnAdNotAvailable(format); };
  c.onRequestFailed = [this](const std::string& description) { OnRequestFailed(description); };
  c.onAdStarted = [this](std::shared_ptr<IOfferWallSdk::Ad> ad) { OnAdStarted(std::move(ad)); };
  c.onAdFinished = [this](const IOfferWallSdk::Result& result) { OnAdFinished(result); };
  sdk_->SetCallbacks(std::move(c));
}

void OfferWallUtil::RemoveEventListens() {
  listening_ = false;
  if (sdk_) sdk_->SetCallbacks({});
}

void OfferWallUtil::OnNativeError(const std::string& message) {
  PopMessageUtil::Instance().ShowSimpleItem(message, POPTYPE::normal, 1.5f);
}

void OfferWallUtil::OnAdAvailable(std::shared_ptr<IOfferWallSdk::Ad> ad) {
  // Ads of other formats are ignored, so they cannot replace a stored wall.
  if (!ad || ad->format != IOfferWallSdk::Format::kOfferWall) return;
  ofwAd_ = std::move(ad);
}

void OfferWallUtil::OnAdNotAvailable(IOfferWallSdk::Format format) {
  if (format != IOfferWallSdk::Format::kOfferWall) return;
  ofwAd_ = nullptr;
  GetRequest();
}

void OfferWallUtil::OnRequestFailed(const std::string& description) {
  PopMessageUtil::Instance().ShowSimpleItem(description, POPTYPE::normal, 1.5f);
}

void OfferWallUtil::OnAdStarted(std::shared_ptr<IOfferWallSdk::Ad> ad) {
  if (!ad || ad->format != IOfferWallSdk::Format::kOfferWall) return;
  SoundManager::Instance().StopMusic();
  ofwAd_ = nullptr;
}

// The status is not examined: however the wall ended, the music stopped in OnAdStarted resumes and
// a new wall is requested.
void OfferWallUtil::OnAdFinished(const IOfferWallSdk::Result& result) {
  if (result.format != IOfferWallSdk::Format::kOfferWall) return;
  SoundManager::Instance().PlayMusic();
  ofwAd_ = nullptr;
  GetRequest();
}

}  // namespace pellumo
