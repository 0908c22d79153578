/*
 * Runs one full-screen ad from its countdown to a single closing callback. Deserialize fills the
 * widget pointers, Begin resets the state and picks the controls for the style, and Update then
 * adds real time and redraws through Refresh. Timeouts and buttons all end in Close, which decides
 * whether closing is allowed yet. Until Begin has run, Update and Close do nothing, so Start may
 * connect the buttons before or after it.
 */
#include "host/desktop/InterstitialAdPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Engine.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"

namespace pellumo {

void InterstitialAdPanel::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("caption", caption_);
  reader.ReadRef("countdown", countdown_);
  reader.ReadRef("countdownRing", countdownRing_);
  reader.ReadRef("closeButton", closeButton_);
  reader.ReadRef("skipButton", skipButton_);
  reader.ReadRef("skipLabel", skipLabel_);
  reader.ReadRef("art", art_);
  reader.ReadRef("header", header_);
  reader.ReadRef("ctaBackground", ctaBackground_);
  reader.ReadRef("headline", headline_);
  reader.ReadRef("tagline", tagline_);
  reader.ReadRef("ctaLabel", ctaLabel_);
  reader.ReadRef("perk1", perk1_);
  reader.ReadRef("perk2", perk2_);
  reader.ReadRef("perk3", perk3_);
  reader.ReadRef("ctaButton", ctaButton_);
}

void InterstitialAdPanel::Begin(const AdCreative& creative, const Options& options, Closed onClosed) {
  options_ = options;
  onClosed_ = std::move(onClosed);
  elapsed_ = 0;
  closed_ = false;
  begun_ = true;
  ApplyCreative(creative, {.art = art_,
                           .headline = headline_,
                           .tagline = tagline_,
                           .ctaLabel = ctaLabel_,
                           .ctaBackground = ctaBackground_,
                           .header = header_,
                           .perks = {perk1_, perk2_, perk3_}});
  if (caption_) caption_->SetText("Advertisement");
  const bool splash = options_.style == Style::kSplash;
  if (skipButton_) skipButton_->node()->SetActive(splash);
  if (countdownRing_) countdownRing_->node()->SetActive(!splash);
  // Hidden before Refresh, which shows it again at once in an interstitial whose countdownSeconds
  // is 0.
  if (closeButton_) closeButton_->node()->SetActive(false);
  Refresh();
}

void InterstitialAdPanel::Start() {
  if (closeButton_) closeButton_->onClick.Add([this] { Close(false); });
  if (skipButton_) skipButton_->onClick.Add([this] { Close(false); });
  if (ctaButton_) {
    ctaButton_->onClick.Add([this] { Close(true); });
    // The call to action breathes, as ads' buttons do; real time, like the countdown.
    engine::tween::Scale(ctaButton_->node(), 1.06f, 0.6f)
        .SetEase(engine::Ease::kLinear)
        .SetLoops(-1, engine::LoopType::kYoyo)
        .SetUnscaled();
  }
}

void InterstitialAdPanel::Update() {
  if (!begun_ || closed_) return;
  elapsed_ += engine::Engine::Get().time().unscaledDeltaTime;
  Refresh();
  if (options_.style == Style::kSplash) {
    if (secondsLeft() <= 0) Close(false);
  } else if (options_.autoCloseSeconds >= 0 && elapsed_ >= options_.countdownSeconds + options_.autoCloseSeconds) {
    // autoCloseSeconds counts from the end of the countdown: with a countdown of 5 and a value of
    // 3 the ad closes once 8 seconds have elapsed, while the default of -1 leaves it open until a
    // button ends it.
    Close(false);
  }
}

void InterstitialAdPanel::Refresh() {
  const float left = secondsLeft();
  if (options_.style == Style::kSplash) {
    if (skipLabel_) skipLabel_->SetText(SkipText(left));
    return;
  }
  const bool done = left <= 0;
  if (countdownRing_) {
    countdownRing_->node()->SetActive(!done);
    // The ring empties with the time left, 2 of 5 seconds giving 0.4; the test avoids dividing by
    // a zero countdown.
    countdownRing_->SetFillAmount(options_.countdownSeconds > 0 ? left / options_.countdownSeconds : 0);
  }
  if (countdown_) countdown_->SetText(std::to_string(static_cast<int>(std::ceil(left))));
  if (closeButton_ && done && !closeButton_->node()->activeSelf()) closeButton_->node()->SetActive(true);
}

void InterstitialAdPanel::Close(bool clicked) {
  if (closed_ || !begun_) return;
  // The close button only works once it is shown; the call to action works at any time.
  if (!clicked && options_.style == Style::kInterstitial && secondsLeft() > 0) return;
  closed_ = true;
  // The callback is moved to a local and called last, so the panel's state is already final when
  // it runs and nothing here reads a member afterwards.
  Closed done = std::move(onClosed_);
  if (done) done(clicked);
}

bool InterstitialAdPanel::closeButtonShown() const {
  return closeButton_ && closeButton_->node()->activeInHierarchy();
}

float InterstitialAdPanel::secondsLeft() const {
  // Clamped at 0, since elapsed_ keeps growing after the countdown while an interstitial waits to
  // be closed.
  return std::max(0.0f, static_cast<float>(options_.countdownSeconds) - elapsed_);
}

std::string InterstitialAdPanel::SkipText(float remaining) {
  // Rounds up, so 2.3 seconds left reads "Skip 3" and 0 appears only when the time is gone.
  return "Skip " + std::to_string(static_cast<int>(std::ceil(std::max(0.0f, remaining))));
}

}  // namespace pellumo
