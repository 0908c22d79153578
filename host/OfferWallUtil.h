#pragma once

#include <memory>
#include <string>

#include "core/bus/EventDispatcher.h"
#include "host/IOfferWallSdk.h"

namespace pellumo {

// Wraps the offer-wall SDK: starts it for the player, keeps the offer wall that is available
// to open (ofwAd), opens it from the hub's banner, and follows the SDK's notices while its
// listeners are connected (AddEventListens / RemoveEventListens). Completed tasks reach the
// game server from the provider; the hub claims them from the user status.
//
// A start-up before the first registration has no user id yet (0): the start then waits for
// the registration answer, so tasks are never credited to user 0.
class OfferWallUtil {
 public:
  static constexpr const char* kNotReadyToast = "Offer Wall Not Ready,Please Try again Later";

  static OfferWallUtil& Instance();

  // The SDK (not owned; it outlives the util's use of it). Listeners connected before the SDK
  // was set are connected to it now.
  void SetSdk(IOfferWallSdk* sdk);
  IOfferWallSdk* sdk() const { return sdk_; }

  // Starts the SDK with the application id and security token of the settings and the user id
  // `uid` (decimal text), then requests an offer wall.
  void Init(const std::string& uid);
  void GetRequest();
  // The hub's offer-wall banner.
  void ShowOfferWall();
  void AddEventListens();
  void RemoveEventListens();

  const std::shared_ptr<IOfferWallSdk::Ad>& ofwAd() const { return ofwAd_; }
  bool listening() const { return listening_; }
  const std::string& startedUserId() const { return startedUid_; }

 private:
  void OnRegister(const BaseEvent& evt);
  void OnNativeError(const std::string& message);
  void OnAdAvailable(std::shared_ptr<IOfferWallSdk::Ad> ad);
  void OnAdNotAvailable(IOfferWallSdk::Format format);
  void OnRequestFailed(const std::string& description);
  void OnAdStarted(std::shared_ptr<IOfferWallSdk::Ad> ad);
  void OnAdFinished(const IOfferWallSdk::Result& result);

  IOfferWallSdk* sdk_ = nullptr;
  std::shared_ptr<IOfferWallSdk::Ad> ofwAd_;
  bool listening_ = false;
  bool waitingForRegister_ = false;
  std::string startedUid_;
};

}  // namespace pellumo
