/*
 * Acts out a rewarded-video SDK with timers and queued callbacks. Calls such as LoadRewardedAd and
 * ShowRewardedAd only set state or queue a notice; Tick, hooked to the services stage, runs the
 * queued notices first and then moves the initialisation, load and playback timers on by unscaled
 * time. A load has to end in a fill before a show can succeed, and a show that passes the ready
 * check uses that fill up.
 */
#include "host/desktop/RewardedVideoSimulator.h"

#include <algorithm>

#include "core/boot/Debug.h"
#include "engine/scene/Node.h"
#include "engine/services/RandomSource.h"
#include "host/desktop/AdCreative.h"
#include "host/desktop/HostLayer.h"
#include "host/desktop/RewardedVideoPanel.h"

namespace pellumo {

namespace {

constexpr const char* kPlayerTemplate = "Host/RewardedVideo";

// True with probability `rate` (exactly for 0 and 1, so a rate of 1 never fails by chance).
bool Chance(float rate) {
  if (rate >= 1) return true;
  if (rate <= 0) return false;
  return engine::RandomSource::Default().Float(0, 1) < rate;
}

}  // namespace

RewardedVideoSimulator::RewardedVideoSimulator(engine::EngineContext& engine)
    : engine_(engine), settings_(MonetisationSettings::Current().rewardedSimulator) {
  hook_ = engine_.loop().Add(engine::FrameStage::kServices, [this] { Tick(); });
}

// The hook's lambda holds a raw `this`, so it has to leave the loop before the object goes, or the
// next services stage would call Tick on a dead object.
RewardedVideoSimulator::~RewardedVideoSimulator() { engine_.loop().Remove(hook_); }

void RewardedVideoSimulator::ScriptLoads(LoadOutcome outcome, int count) {
  // Calls append: kNoFill with a count of 2, then kFill, answers the next three loads with two
  // failures and a fill. A count of 0 adds nothing.
  for (int i = 0; i < count; ++i) scriptedLoads_.push_back(outcome);
}

void RewardedVideoSimulator::ScriptDisplayFailures(int count) { scriptedDisplayFailures_ += count; }

// A negative value still takes its turn in the queue but keeps the video open, as Tick closes only
// for values of 0 and above.
void RewardedVideoSimulator::ScriptViewerClosesAfter(float seconds) { scriptedCloses_.push_back(seconds); }

void RewardedVideoSimulator::InitializeSdk() {
  if (initialized_ || initializing_) return;
  // A real SDK refuses to start without its key; the stand-in starts anyway so a desktop build
  // without ad settings still plays, and says so (without the key itself).
  if (!hasKey_) Debug::LogWarning("RewardedVideoSimulator>>>>>> no SDK key in the settings");
  initializing_ = true;
  initElapsed_ = 0;
}

void RewardedVideoSimulator::LoadRewardedAd(const std::string& adUnitId) {
  ++loadRequests_;
  unitId_ = adUnitId;
  // There is one load slot. A request during a load restarts the timer and draws a new outcome, so
  // the replaced load gets no answer of its own.
  loading_ = true;
  loadElapsed_ = 0;
  loadOutcome_ = NextLoadOutcome();
}

bool RewardedVideoSimulator::IsRewardedAdReady(const std::string& adUnitId) const {
  return ready_ && adUnitId == unitId_;
}

void RewardedVideoSimulator::ShowRewardedAd(const std::string& adUnitId) {
  ++showRequests_;
  // A refused show counts as a request but leaves the scripted failures and closes for a later
  // one. The notice is queued so that the caller is not called back from inside its own call.
  if (playing_ || !IsRewardedAdReady(adUnitId)) {
    Deliver([this] {
      if (callbacks_.onDisplayFailed) callbacks_.onDisplayFailed(kErrorNotReady);
    });
    return;
  }
  ready_ = false;  // an ad is shown once
  // Drawn after ready_ is cleared, so a failed display also costs the ad and a new load is needed.
  if (NextDisplayFails()) {
    Deliver([this] {
      if (callbacks_.onDisplayFailed) callbacks_.onDisplayFailed(kErrorDisplay);
    });
    return;
  }
  playing_ = true;
  paused_ = false;
  played_ = 0;
  elapsed_ = 0;
  rewarded_ = false;
  // Length and close time are copied for this video; a Configure during play affects the next one.
  videoLength_ = settings_.videoSeconds;
  if (!scriptedCloses_.empty()) {
    closeAfter_ = scriptedCloses_.front();
    scriptedCloses_.pop_front();
  } else {
    closeAfter_ = settings_.autoCloseSeconds;
  }
  OpenPlayer();
  Deliver([this] {
    if (callbacks_.onDisplayed) callbacks_.onDisplayed();
  });
}

void RewardedVideoSimulator::ViewerClick() {
  if (!playing_) return;
  Deliver([this] {
    if (callbacks_.onClicked) callbacks_.onClicked();
  });
}

void RewardedVideoSimulator::ViewerClose() {
  if (!playing_) return;
  playing_ = false;
  paused_ = false;
  ClosePlayer();
  Deliver([this] {
    if (callbacks_.onHidden) callbacks_.onHidden();
  });
}

void RewardedVideoSimulator::Deliver(std::function<void()> notice) { pending_.push_back(std::move(notice)); }

RewardedVideoSimulator::LoadOutcome RewardedVideoSimulator::NextLoadOutcome() {
  if (!scriptedLoads_.empty()) {
    LoadOutcome next = scriptedLoads_.front();
    scriptedLoads_.pop_front();
    return next;
  }
  return Chance(settings_.fillRate) ? LoadOutcome::kFill : LoadOutcome::kNoFill;
}

bool RewardedVideoSimulator::NextDisplayFails() {
  if (scriptedDisplayFailures_ > 0) {
    --scriptedDisplayFailures_;
    return true;
  }
  return Chance(settings_.displayFailRate);
}

void RewardedVideoSimulator::FinishLoad() {
  // Cleared before the callbacks run, so a handler may request the next load at once without
  // having it wiped here.
  loading_ = false;
  switch (loadOutcome_) {
    case LoadOutcome::kFill:
      ready_ = true;
      if (callbacks_.onLoaded) callbacks_.onLoaded();
      break;
    case LoadOutcome::kNoFill:
    case LoadOutcome::kNetworkError: {
      ready_ = false;
      int code = loadOutcome_ == LoadOutcome::kNoFill ? kErrorNoFill : kErrorNetwork;
      if (callbacks_.onLoadFailed) callbacks_.onLoadFailed(code);
      break;
    }
    case LoadOutcome::kNoAnswer:
      break;
  }
}

void RewardedVideoSimulator::Tick() {
  const float dt = engine_.time().unscaledDeltaTime;

  // Notices queued since the last frame, including those the notices themselves queue next.
  std::vector<std::function<void()>> due;
  // The swap leaves pending_ empty before a notice runs; whatever a notice queues goes to the next
  // Tick and cannot disturb this loop.
  due.swap(pending_);
  for (auto& notice : due) notice();

  if (initializing_) {
    initElapsed_ += dt;
    if (initElapsed_ >= settings_.initSeconds) {
      initializing_ = false;
      initialized_ = true;
      if (initializedHandler_) initializedHandler_();
    }
  }

  if (loading_ && loadOutcome_ != LoadOutcome::kNoAnswer) {
    loadElapsed_ += dt;
    if (loadElapsed_ >= settings_.loadSeconds) FinishLoad();
  }

  if (playing_ && !paused_) {
    elapsed_ += dt;
    played_ = std::min(elapsed_, videoLength_);
    // The reward is tested before the close. With a 30 s video, closing after 30 or 32 s still
    // pays, and closing after 10 s does not.
    if (!rewarded_ && played_ >= videoLength_) {
      rewarded_ = true;
      if (callbacks_.onRewardReceived) callbacks_.onRewardReceived();
    }
    if (closeAfter_ >= 0 && elapsed_ >= closeAfter_) ViewerClose();
  }
}

void RewardedVideoSimulator::OpenPlayer() {
  auto opened = HostLayer::Open(kPlayerTemplate, HostLayer::FullScreen());
  if (!opened) {
    Debug::LogError("RewardedVideoSimulator>>>>>> " + opened.error().message);
    return;
  }
  engine::Node* node = opened.value();
  player_ = node;
  // ShowRewardedAd has already counted this show, so the first request gets index 0.
  if (auto* panel = node->GetComponent<RewardedVideoPanel>()) panel->Bind(this, CreativeAt(showRequests_ - 1));
}

void RewardedVideoSimulator::ClosePlayer() {
  if (engine::Node* node = player_.Get()) node->Destroy();
  player_.Reset();
}

}  // namespace pellumo
