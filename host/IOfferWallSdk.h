#pragma once

#include <functional>
#include <memory>
#include <string>

namespace pellumo {

// The offer-wall provider's SDK: it is started for a user, asked for an offer wall, tells when
// one is available, opens it, and tells when the player leaves it. Completed tasks are credited
// by the provider to the game server, not through the SDK. Callbacks arrive on the main thread.
class IOfferWallSdk {
 public:
  enum class Format { kOfferWall, kInterstitial, kRewarded };

  // An ad the SDK can open.
  struct Ad {
    Format format = Format::kOfferWall;
    std::string requestId;
  };
  // How an opened ad ended.
  struct Result {
    Format format = Format::kOfferWall;
    std::string status;  // "closed", or what went wrong
  };

  struct Callbacks {
    std::function<void(const std::string& message)> onNativeError;
    std::function<void(std::shared_ptr<Ad> ad)> onAdAvailable;
    std::function<void(Format format)> onAdNotAvailable;
    std::function<void(const std::string& description)> onRequestFailed;
    std::function<void(std::shared_ptr<Ad> ad)> onAdStarted;
    std::function<void(const Result& result)> onAdFinished;
  };

  virtual ~IOfferWallSdk() = default;

  // The security token is a secret of the build: implementations never log it.
  virtual void Start(const std::string& appId, const std::string& userId, const std::string& securityToken) = 0;
  virtual void RequestOfferWall() = 0;
  virtual void Show(const Ad& ad) = 0;
  // Replaces the callbacks; empty ones disconnect.
  virtual void SetCallbacks(Callbacks callbacks) = 0;
};

}  // namespace pellumo
