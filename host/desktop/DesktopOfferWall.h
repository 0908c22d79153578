#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/base/Handle.h"
#include "engine/scene/Node.h"
#include "host/IOfferWallSdk.h"
#include "host/desktop/OfferWallPostback.h"

namespace pellumo {

// The desktop stand-in for the offer-wall provider: started for a user, it answers a request
// with an offer wall, opens it as a panel over the game (template "Host/OfferWall") listing a
// few offers, and when the player completes one it credits the offer to the game server with
// the provider's signed postback, so the next user status lists it and the hub's claim pays it.
// Notices arrive from the services stage of a later frame; times are real time.
//
// Tests script the answers to requests (ScriptRequests) and complete offers directly
// (CompleteOffer) or by tapping the panel.
class DesktopOfferWall final : public engine::EngineSystem, public IOfferWallSdk {
 public:
  static constexpr float kRequestSeconds = 0.5f;  // the provider's answer to a request
  static constexpr float kOfferSeconds = 1.0f;    // "doing" an offer before it is credited
  static constexpr int kPlatformId = 1;           // this provider's platform_id on the server

  struct Offer {
    std::string_view id;
    std::string_view title;
    std::string_view detail;
    int amount = 0;  // coins
    std::string_view icon;
  };
  // The offers the wall lists, in order.
  static std::span<const Offer> Offers();

  enum class OfferState { kOpen, kWorking, kCrediting, kCredited, kFailed };
  enum class RequestOutcome { kAvailable, kNotAvailable, kFailed };

  explicit DesktopOfferWall(engine::EngineContext& engine);
  ~DesktopOfferWall() override;

  // Where credits go; without it completing an offer fails (and says why).
  void SetPostback(std::optional<OfferWallPostback> postback, std::string problem = {});
  void ScriptRequests(RequestOutcome outcome, int count = 1);

  // ---- IOfferWallSdk ----
  void Start(const std::string& appId, const std::string& userId, const std::string& securityToken) override;
  void RequestOfferWall() override;
  void Show(const Ad& ad) override;
  void SetCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }

  // ---- The player, as the panel's buttons act ----
  void CompleteOffer(size_t index);
  void Close();

  // ---- State ----
  bool started() const { return userId_ != 0; }
  int userId() const { return userId_; }
  OfferState state(size_t index) const { return index < offers_.size() ? offers_[index].state : OfferState::kOpen; }
  // The transaction id the offer was (or is being) credited under; empty before.
  const std::string& transactionId(size_t index) const;
  const std::string& lastProblem() const { return lastProblem_; }
  engine::Node* panelNode() const { return panel_.Get(); }
  bool busy() const { return inFlight_ > 0 || !requests_.empty(); }

 private:
  struct OfferProgress {
    OfferState state = OfferState::kOpen;
    float wait = 0;
    std::string transactionId;
  };
  struct Request {
    float wait = 0;
    RequestOutcome outcome = RequestOutcome::kAvailable;
  };

  void Tick();
  void Post(std::function<void()> notice) { outbox_.push_back(std::move(notice)); }
  void SendCredit(size_t index);
  std::string NewTransactionId(std::string_view offerId) const;

  engine::EngineContext& engine_;
  engine::FrameLoop::HookId hook_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Callbacks callbacks_;
  std::vector<std::function<void()>> outbox_;
  std::deque<RequestOutcome> scripted_;
  std::vector<Request> requests_;
  std::optional<OfferWallPostback> postback_;
  std::string postbackProblem_;
  std::string lastProblem_;
  int userId_ = 0;
  int requestCounter_ = 0;
  std::vector<OfferProgress> offers_;
  engine::Handle<engine::Node> panel_;
  int inFlight_ = 0;
};

}  // namespace pellumo
