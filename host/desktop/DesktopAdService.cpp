/*
 * Serves the game's ad requests with panels of its own. ShowAd and PreloadAd queue a Request whose
 * fill is already drawn; Tick counts its wait down and hands it to Decide, which presents it,
 * keeps it as a preload or reports that there was none. fullScreenBusy_ is held from an accepted
 * full-screen request until its failure or close, so a new way of ending one must clear it too.
 * Cards have no such lock: a newer one takes the area over.
 */
#include "host/desktop/DesktopAdService.h"

#include <algorithm>

#include "core/boot/Debug.h"
#include "core/boot/Main.h"
#include "engine/scene/Node.h"
#include "engine/services/RandomSource.h"
#include "host/desktop/AdCreative.h"
#include "host/desktop/CardAdPanel.h"
#include "host/desktop/HostLayer.h"
#include "host/desktop/InterstitialAdPanel.h"

namespace pellumo {

namespace {

constexpr const char* kFullScreenTemplate = "Host/InterstitialAd";
constexpr const char* kCardTemplate = "Host/CardAd";

// The key joins both parts, so one ad name preloaded under two types counts as two preloads.
std::string PreloadKey(std::string_view name, std::string_view type) {
  return std::string(name) + "|" + std::string(type);
}

}  // namespace

DesktopAdService::Kind DesktopAdService::KindOf(std::string_view adType) {
  // The splash is matched first because "open_int" also contains "int" and would otherwise come
  // out as an interstitial. The card test likewise precedes "int", so a type holding both words is
  // a card.
  if (adType == "open_int") return Kind::kSplash;
  if (adType.find("card") != std::string_view::npos) return Kind::kCard;
  if (adType.find("int") != std::string_view::npos) return Kind::kInterstitial;
  return Kind::kUnsupported;  // rewarded videos come from the SDK inside the game, not the host
}

// The settings are copied here; a later change of the current MonetisationSettings reaches the
// service only through Configure.
DesktopAdService::DesktopAdService(engine::EngineContext& engine)
    : engine_(engine), settings_(MonetisationSettings::Current().hostAds) {
  hook_ = engine_.loop().Add(engine::FrameStage::kServices, [this] { Tick(); });
}

// The hook captures this, so it has to leave the loop before the service is gone.
DesktopAdService::~DesktopAdService() { engine_.loop().Remove(hook_); }

void DesktopAdService::ScriptFills(bool filled, int count) {
  for (int i = 0; i < count; ++i) scriptedFills_.push_back(filled);
}

// The adapter keeps no pointer to a service. Looking it up on each call lets the host hold the
// adapter past the end of an engine.
std::shared_ptr<HostAds> DesktopAdService::ForRunningEngine() {
  class RunningEngineAds final : public HostAds {
   public:
    void InitAdSDK(const std::string& userId) override {
      if (DesktopAdService* s = Service()) s->InitAdSDK(userId);
    }
    void ShowAd(const std::string& adName, const std::string& adType) override {
      if (DesktopAdService* s = Service()) s->ShowAd(adName, adType);
    }
    void HideAd(const std::string& adName, const std::string& adType) override {
      if (DesktopAdService* s = Service()) s->HideAd(adName, adType);
    }
    void PreloadAd(const std::string& adName, const std::string& adType) override {
      if (DesktopAdService* s = Service()) s->PreloadAd(adName, adType);
    }

   private:
    static DesktopAdService* Service() {
      engine::Engine* engine = engine::Engine::TryGet();
      return engine ? &engine->System<DesktopAdService>() : nullptr;
    }
  };
  return std::make_shared<RunningEngineAds>();
}

void DesktopAdService::InitAdSDK(const std::string& userId) { userId_ = userId; }

void DesktopAdService::ShowAd(const std::string& adName, const std::string& adType) {
  Request request{adName, adType, KindOf(adType)};
  if (request.kind == Kind::kUnsupported) {
    Debug::LogWarning("DesktopAdService>>>>>> no host ad of type " + adType);
    Post([adName] { SendAdCallback(adName, 0); });
    return;
  }
  if (request.kind == Kind::kCard) {
    // One card area: a new card request replaces the card shown or on its way.
    std::erase_if(requests_, [](const Request& r) { return r.kind == Kind::kCard && !r.preload; });
    // Asking again for the card on screen keeps it and uses up neither a fill nor a creative.
    if (cardName_ == adName && card_) {
      Post([adName] { SendLoadSuccess(adName); });  // already in the area: it stays
      return;
    }
    // The old card goes now, not when the new one is ready, so the area stands empty during the
    // loading and stays empty if there is no fill.
    RemoveCard();
  } else if (fullScreenBusy_) {
    // The refusal leaves fullScreenBusy_ alone: it belongs to the ad already loading or shown.
    Post([adName] { SendAdCallback(adName, 0); });
    return;
  } else {
    // Taken at the request and not at the opening, otherwise two requests could load side by side
    // and both open.
    fullScreenBusy_ = true;
  }
  // The erase both finds the preload and uses it up, so one preload serves one show. A wait of 0
  // is still decided by Tick, which keeps the panel from opening inside this call.
  if (preloaded_.erase(PreloadKey(adName, adType)) > 0) {
    request.filled = true;
    request.wait = 0;
  } else {
    request.filled = NextFill();
    request.wait = settings_.loadSeconds;
  }
  requests_.push_back(std::move(request));
}

void DesktopAdService::HideAd(const std::string& adName, const std::string& adType) {
  if (KindOf(adType) != Kind::kCard) return;  // a full-screen ad is closed by its viewer only
  // Only waiting shows of this name are dropped; a preload still loading goes on.
  std::erase_if(requests_, [&](const Request& r) { return r.kind == Kind::kCard && !r.preload && r.name == adName; });
  if (cardName_ == adName) RemoveCard();
}

void DesktopAdService::PreloadAd(const std::string& adName, const std::string& adType) {
  Request request{adName, adType, KindOf(adType), /*preload=*/true};
  // These cases end without a message and without using up a scripted fill.
  if (request.kind == Kind::kUnsupported || isPreloaded(adName, adType)) return;
  // The fill is drawn at the request, so scripted answers follow the order of the calls even when
  // the waits end in another order.
  request.filled = NextFill();
  request.wait = settings_.loadSeconds;
  requests_.push_back(std::move(request));
}

bool DesktopAdService::isLoading(std::string_view adName) const {
  return std::any_of(requests_.begin(), requests_.end(), [&](const Request& r) { return r.name == adName; });
}

bool DesktopAdService::isPreloaded(std::string_view adName, std::string_view adType) const {
  return preloaded_.count(PreloadKey(adName, adType)) > 0;
}

void DesktopAdService::CloseFullScreen() {
  if (engine::Node* node = fullScreen_.Get()) {
    if (auto* panel = node->GetComponent<InterstitialAdPanel>()) panel->Close(false);
  }
}

// A scripted answer goes first and serves one request. Otherwise the fill rate decides: 1 or more
// fills, 0 or less does not, and neither touches the random source. In between a number is drawn:
// at a rate of 0.7 a draw of 0.5 fills and 0.8 does not.
bool DesktopAdService::NextFill() {
  if (!scriptedFills_.empty()) {
    bool next = scriptedFills_.front();
    scriptedFills_.pop_front();
    return next;
  }
  if (settings_.fillRate >= 1) return true;
  if (settings_.fillRate <= 0) return false;
  return engine::RandomSource::Default().Float(0, 1) < settings_.fillRate;
}

void DesktopAdService::Post(std::function<void()> message) { outbox_.push_back(std::move(message)); }

void DesktopAdService::Tick() {
  std::vector<std::function<void()>> due;
  // The queue is emptied before the messages run, because a message may make Main ask for another
  // ad and so post again. Whatever is posted meanwhile waits for the next Tick.
  due.swap(outbox_);
  for (auto& message : due) message();

  // Unscaled time keeps ads loading while the game's time scale is 0.
  const float dt = engine_.time().unscaledDeltaTime;
  // Requests that are due leave requests_ before the first is decided: Decide calls Main, and an
  // answer that shows or hides an ad would change the list under the loop. With a wait of 1 and
  // frames of 0.25 a request is due on the fourth Tick.
  std::vector<Request> decided;
  for (auto it = requests_.begin(); it != requests_.end();) {
    it->wait -= dt;
    if (it->wait <= 0) {
      decided.push_back(std::move(*it));
      it = requests_.erase(it);
    } else {
      ++it;
    }
  }
  for (const Request& request : decided) Decide(request);
}

// Runs from Tick, already outside any host call, so results are sent directly and not posted.
void DesktopAdService::Decide(const Request& request) {
  if (request.preload) {
    if (request.filled) {
      preloaded_.insert(PreloadKey(request.name, request.type));
      SendLoadSuccess(request.name);
    }
    // A preload without a fill ends silently; a later show draws again.
    return;
  }
  if (!request.filled) {
    // Freed before the callback, so that a caller who answers it with another full-screen request
    // is not refused.
    if (request.kind != Kind::kCard) fullScreenBusy_ = false;
    SendAdCallback(request.name, 0);
    return;
  }
  if (request.kind == Kind::kCard) {
    PresentCard(request);
  } else {
    PresentFullScreen(request);
  }
}

void DesktopAdService::PresentFullScreen(const Request& request) {
  auto opened = HostLayer::Open(kFullScreenTemplate, HostLayer::FullScreen());
  InterstitialAdPanel* panel = opened ? opened.value()->GetComponent<InterstitialAdPanel>() : nullptr;
  if (!panel) {
    Debug::LogError("DesktopAdService>>>>>> cannot show " + request.name + ": " +
                    (opened ? std::string("the template has no InterstitialAdPanel") : opened.error().message));
    // A node without its panel would have nothing to close it.
    if (opened) opened.value()->Destroy();
    fullScreenBusy_ = false;
    SendAdCallback(request.name, 0);
    return;
  }
  SendLoadSuccess(request.name);
  fullScreen_ = opened.value();
  fullScreenName_ = request.name;
  InterstitialAdPanel::Options options;
  options.style = request.kind == Kind::kSplash ? InterstitialAdPanel::Style::kSplash
                                                : InterstitialAdPanel::Style::kInterstitial;
  options.countdownSeconds = settings_.countdownSeconds;
  options.autoCloseSeconds = settings_.autoCloseSeconds;
  // Copied for the callback, because the request lives in Tick's local list and is gone when the
  // viewer closes the ad.
  const std::string name = request.name;
  const Kind kind = request.kind;
  // The counter moves on only for ads that opened, and cards share it with full-screen ads.
  panel->Begin(CreativeAt(shownCount_++), options,
               [this, name, kind](bool clicked) { OnFullScreenClosed(name, kind, clicked); });
}

// The state is cleared at once but the messages are posted, so Main finds the screen free when it
// hears the result. For a splash the result goes out first and the skip after it, in the order
// posted.
void DesktopAdService::OnFullScreenClosed(const std::string& name, Kind kind, bool clicked) {
  if (clicked) ++clicks_;
  if (engine::Node* node = fullScreen_.Get()) node->Destroy();
  fullScreen_.Reset();
  fullScreenName_.clear();
  fullScreenBusy_ = false;
  Post([name] { SendAdCallback(name, 1); });
  if (kind == Kind::kSplash) {
    Post([] {
      if (Main* main = Main::Instance()) main->OnSkipSplashAd();
    });
  }
}

void DesktopAdService::PresentCard(const Request& request) {
  RemoveCard();
  auto opened = HostLayer::Open(kCardTemplate, HostLayer::CardSlot());
  CardAdPanel* panel = opened ? opened.value()->GetComponent<CardAdPanel>() : nullptr;
  if (!panel) {
    Debug::LogError("DesktopAdService>>>>>> cannot show " + request.name + ": " +
                    (opened ? std::string("the template has no CardAdPanel") : opened.error().message));
    if (opened) opened.value()->Destroy();
    SendAdCallback(request.name, 0);
    return;
  }
  card_ = opened.value();
  cardName_ = request.name;
  // A click on a card is only counted: the card stays and Main is told nothing.
  panel->Show(CreativeAt(shownCount_++), [this] { ++clicks_; });
  SendLoadSuccess(request.name);
}

void DesktopAdService::RemoveCard() {
  if (engine::Node* node = card_.Get()) node->Destroy();
  card_.Reset();
  cardName_.clear();
}

// With no Main to hear it the message is dropped, not kept for later.
void DesktopAdService::SendAdCallback(const std::string& name, int result) {
  if (Main* main = Main::Instance()) main->OnAdCallback(name + "," + std::to_string(result));
}

void DesktopAdService::SendLoadSuccess(const std::string& name) {
  if (Main* main = Main::Instance()) main->OnAdLoadSuccessCallback(name);
}

}  // namespace pellumo
