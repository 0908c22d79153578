/*
 * Everything here advances from one hook in the services stage. The public calls only change state
 * or queue a notice, and each Tick delivers the queued notices, then counts down the pending
 * requests, then the offers being worked on. An offer whose wait runs out is credited by an HTTP
 * GET of the postback's URL, and the response decides between credited and failed. Start has to
 * supply a non-zero user id before a request can succeed or a credit can be sent. Progress is kept
 * by index, parallel to the fixed offer table, so an index means the same offer in both.
 */
#include "host/desktop/DesktopOfferWall.h"

#include <cstdio>

#include "core/boot/Debug.h"
#include "engine/services/HttpService.h"
#include "engine/services/RandomSource.h"
#include "host/desktop/HostLayer.h"
#include "host/desktop/OfferWallPanel.h"

namespace pellumo {

namespace {

constexpr const char* kPanelTemplate = "Host/OfferWall";

constexpr DesktopOfferWall::Offer kOffers[] = {
    {"survey", "Two-minute survey", "Tell us which kinds of games you enjoy.", 150, "Texture/icon_policy"},
    {"trailers", "Watch three trailers", "Short videos, about a minute each.", 60, "Texture/icon_video"},
    {"stargarden", "Install Star Garden", "Plant ten flowers in the new garden game.", 400, "Texture/icon_star"},
    {"teasers", "Solve five teasers", "Any five levels of Brain Teasers.", 120, "Texture/icon_teaser"},
    {"newsletter", "Join our newsletter", "Pellumo news and events, once a month.", 80, "Texture/icon_mail"},
};

}  // namespace

std::span<const DesktopOfferWall::Offer> DesktopOfferWall::Offers() { return kOffers; }

// Makes one progress entry per table row, all open. The vector is never resized afterwards, so
// indexes held by the panel or by a pending response stay valid.
DesktopOfferWall::DesktopOfferWall(engine::EngineContext& engine) : engine_(engine), offers_(std::size(kOffers)) {
  hook_ = engine_.loop().Add(engine::FrameStage::kServices, [this] { Tick(); });
}

// The hook captures this, so it must leave the loop before the object goes. A credit response that
// arrives later finds its weak pointer to alive_ expired and touches nothing.
DesktopOfferWall::~DesktopOfferWall() {
  *alive_ = false;
  engine_.loop().Remove(hook_);
}

// The problem text is what lastProblem() reports when a credit is tried without a postback.
void DesktopOfferWall::SetPostback(std::optional<OfferWallPostback> postback, std::string problem) {
  postback_ = std::move(postback);
  postbackProblem_ = std::move(problem);
}

// Outcomes are used up one per request, oldest first; once they run out, requests are answered as
// available.
void DesktopOfferWall::ScriptRequests(RequestOutcome outcome, int count) {
  for (int i = 0; i < count; ++i) scripted_.push_back(outcome);
}

void DesktopOfferWall::Start(const std::string& appId, const std::string& userId, const std::string& securityToken) {
  // A real provider checks the application id and token; the stand-in only notes their absence
  // (never their value).
  if (appId.empty() || securityToken.empty()) {
    Debug::LogWarning("DesktopOfferWall>>>>>> no application id or security token in the settings");
  }
  try {
    // Text that is not a number, or is too large for an int, throws and leaves the id 0, which
    // started() reads as not started.
    userId_ = std::stoi(userId);
  } catch (...) {
    userId_ = 0;
  }
}

void DesktopOfferWall::RequestOfferWall() {
  Request request{kRequestSeconds, RequestOutcome::kAvailable};
  if (!scripted_.empty()) {
    request.outcome = scripted_.front();
    scripted_.pop_front();
  }
  requests_.push_back(request);
}

// While a panel is open a further call does nothing and sends no notice. If the panel cannot be
// opened, the caller hears of it through onAdFinished, without an onAdStarted before it.
void DesktopOfferWall::Show(const Ad& ad) {
  if (panel_) return;  // already open
  auto opened = HostLayer::Open(kPanelTemplate, HostLayer::FullScreen());
  if (!opened) {
    Debug::LogError("DesktopOfferWall>>>>>> " + opened.error().message);
    const Format format = ad.format;
    Post([this, format] {
      if (callbacks_.onAdFinished) callbacks_.onAdFinished({format, "the offer wall could not be shown"});
    });
    return;
  }
  panel_ = opened.value();
  if (auto* panel = opened.value()->GetComponent<OfferWallPanel>()) panel->Bind(this);
  // The notice runs in a later Tick, when the caller's ad may be gone, so it holds its own copy.
  auto started = std::make_shared<Ad>(ad);
  Post([this, started] {
    if (callbacks_.onAdStarted) callbacks_.onAdStarted(started);
  });
}

// Only a live panel produces the finished notice, so closing twice reports once.
void DesktopOfferWall::Close() {
  engine::Node* node = panel_.Get();
  if (!node) return;
  node->Destroy();
  panel_.Reset();
  Post([this] {
    if (callbacks_.onAdFinished) callbacks_.onAdFinished({Format::kOfferWall, "closed"});
  });
}

// Only an open or failed offer can be started. One that is working, crediting or credited ignores
// the call, so repeated taps cannot start a second credit.
void DesktopOfferWall::CompleteOffer(size_t index) {
  if (index >= offers_.size()) return;
  OfferProgress& offer = offers_[index];
  if (offer.state != OfferState::kOpen && offer.state != OfferState::kFailed) return;
  offer.state = OfferState::kWorking;
  offer.wait = kOfferSeconds;
  // A retry credits under the same id, so a postback that did arrive is not paid twice.
  if (offer.transactionId.empty()) offer.transactionId = NewTransactionId(kOffers[index].id);
}

const std::string& DesktopOfferWall::transactionId(size_t index) const {
  static const std::string none;
  return index < offers_.size() ? offers_[index].transactionId : none;
}

// For user 42 and the survey this gives "ow-42-survey-" and 16 hex digits. Each random number is
// at most 2^30 and fits in 8 digits, so the 17-byte buffer holds both and the terminator.
std::string DesktopOfferWall::NewTransactionId(std::string_view offerId) const {
  auto& random = engine::RandomSource::Default();
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%08x%08x", static_cast<unsigned>(random.Int(0, 1 << 30)),
                static_cast<unsigned>(random.Int(0, 1 << 30)));
  return "ow-" + std::to_string(userId_) + "-" + std::string(offerId) + "-" + suffix;
}

void DesktopOfferWall::SendCredit(size_t index) {
  OfferProgress& offer = offers_[index];
  // A missing player is reported ahead of a missing postback. Either way the offer becomes failed,
  // from which CompleteOffer can try again.
  if (!postback_ || userId_ == 0) {
    offer.state = OfferState::kFailed;
    lastProblem_ = userId_ == 0 ? "the offer wall was not started for a player" : postbackProblem_;
    Debug::LogError("DesktopOfferWall>>>>>> cannot credit: " + lastProblem_);
    return;
  }
  offer.state = OfferState::kCrediting;
  const std::string url = postback_->Url(userId_, offer.transactionId, kOffers[index].amount, kPlatformId);
  ++inFlight_;
  std::weak_ptr<bool> alive = alive_;
  engine_.System<engine::HttpService>().client().Get(url, [this, alive, index](const engine::HttpResponse& response) {
    if (alive.expired()) return;
    --inFlight_;
    OfferProgress& credited = offers_[index];
    // Only status 200 counts as paid; a 204, for instance, ends as failed.
    if (!response.networkError && response.status == 200) {
      credited.state = OfferState::kCredited;
      return;
    }
    credited.state = OfferState::kFailed;
    lastProblem_ = response.networkError ? response.error : "the server answered " + std::to_string(response.status);
    Debug::LogError("DesktopOfferWall>>>>>> credit refused: " + lastProblem_);
  });
}

void DesktopOfferWall::Tick() {
  std::vector<std::function<void()>> due;
  // Swapping first lets a notice post another one: it lands in the empty outbox and waits for the
  // next Tick.
  due.swap(outbox_);
  for (auto& notice : due) notice();

  // Unscaled time, so a paused or slowed game does not hold up the waits.
  const float dt = engine_.time().unscaledDeltaTime;
  for (auto it = requests_.begin(); it != requests_.end();) {
    it->wait -= dt;
    if (it->wait > 0) {
      ++it;
      continue;
    }
    // Whether the wall was started is judged when the answer falls due, so a Start made during the
    // half-second wait still counts.
    const RequestOutcome outcome = started() ? it->outcome : RequestOutcome::kFailed;
    it = requests_.erase(it);
    switch (outcome) {
      case RequestOutcome::kAvailable:
        if (callbacks_.onAdAvailable) {
          auto ad = std::make_shared<Ad>(Ad{Format::kOfferWall, "ofw-" + std::to_string(++requestCounter_)});
          callbacks_.onAdAvailable(ad);
        }
        break;
      case RequestOutcome::kNotAvailable:
        if (callbacks_.onAdNotAvailable) callbacks_.onAdNotAvailable(Format::kOfferWall);
        break;
      case RequestOutcome::kFailed:
        if (callbacks_.onRequestFailed) {
          callbacks_.onRequestFailed(started() ? "The offer wall could not be loaded. Please try again later."
                                               : "The offer wall was asked for before it was started.");
        }
        break;
    }
  }

  for (size_t i = 0; i < offers_.size(); ++i) {
    OfferProgress& offer = offers_[i];
    if (offer.state != OfferState::kWorking) continue;
    offer.wait -= dt;
    // SendCredit moves the offer out of kWorking on both of its paths, so one completion sends one
    // credit.
    if (offer.wait <= 0) SendCredit(i);
  }
}

}  // namespace pellumo
