/*
 * Shows a simulated rewarded video and turns the viewer's clicks into calls on the simulator. The
 * simulator keeps the time and the reward; Update only reads its played and total seconds to draw
 * the bar and the countdown. Bind supplies the simulator, and while there is none Update and the
 * click handlers make no calls on it.
 */
#include "host/desktop/RewardedVideoPanel.h"

#include <cmath>

#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "host/desktop/RewardedVideoSimulator.h"

namespace pellumo {

void RewardedVideoPanel::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("art", art_);
  reader.ReadRef("headline", headline_);
  reader.ReadRef("tagline", tagline_);
  reader.ReadRef("countdown", countdown_);
  reader.ReadRef("progress", progress_);
  reader.ReadRef("closeButton", closeButton_);
  reader.ReadRef("ctaButton", ctaButton_);
  reader.ReadRef("ctaLabel", ctaLabel_);
  reader.ReadRef("ctaBackground", ctaBackground_);
  reader.ReadRef("confirm", confirm_);
  reader.ReadRef("confirmClose", confirmClose_);
  reader.ReadRef("confirmResume", confirmResume_);
}

void RewardedVideoPanel::Bind(RewardedVideoSimulator* simulator, const AdCreative& creative) {
  simulator_ = simulator;
  ApplyCreative(creative, {.art = art_,
                           .headline = headline_,
                           .tagline = tagline_,
                           .ctaLabel = ctaLabel_,
                           .ctaBackground = ctaBackground_});
}

std::string RewardedVideoPanel::CountdownText(float remaining) {
  if (remaining <= 0) return "Reward granted";
  // Rounding up keeps the number at 1 or more until the video has ended: 11.2 seconds left reads
  // 12 s, and 0.1 reads 1 s.
  return "Reward in " + std::to_string(static_cast<int>(std::ceil(remaining))) + " s";
}

void RewardedVideoPanel::Start() {
  if (confirm_) confirm_->SetActive(false);
  // The buttons are inside this panel and die with it, so the connections need no undoing.
  auto connect = [](engine::Button* button, std::function<void()> fn) {
    if (button) button->onClick.Add(std::move(fn));
  };
  connect(closeButton_, [this] { OnCloseClick(); });
  connect(ctaButton_, [this] {
    if (simulator_) simulator_->ViewerClick();
  });
  connect(confirmClose_, [this] {
    if (simulator_) simulator_->ViewerClose();
  });
  // Resuming undoes both halves of OnCloseClick: the question is hidden and the pause is lifted.
  connect(confirmResume_, [this] {
    if (confirm_) confirm_->SetActive(false);
    if (simulator_) simulator_->SetPaused(false);
  });
  // The picture drifts closer while the video plays, on real time like the video itself.
  if (art_) {
    // A fixed starting scale makes the drift the same 12% over 14 seconds whatever scale the
    // template holds.
    art_->node()->SetLocalScale({1, 1});
    engine::tween::Scale(art_->node(), 1.12f, 14.0f).SetEase(engine::Ease::kLinear).SetUnscaled();
  }
}

void RewardedVideoPanel::Update() {
  if (!simulator_) return;
  float length = simulator_->videoSeconds();
  float played = simulator_->playedSeconds();
  // A zero-length video shows a full bar rather than dividing by zero.
  if (progress_) progress_->SetFillAmount(length > 0 ? played / length : 1.0f);
  if (countdown_) countdown_->SetText(CountdownText(length - played));
}

void RewardedVideoPanel::OnCloseClick() {
  if (!simulator_) return;
  // With the reward already earned the viewer has nothing to lose, so the close goes through
  // without the question.
  if (simulator_->rewardEarned()) {
    simulator_->ViewerClose();
    return;
  }
  simulator_->SetPaused(true);
  if (confirm_) confirm_->SetActive(true);
}

}  // namespace pellumo
