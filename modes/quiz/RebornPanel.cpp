/*
 * Offers a revive for kSeconds and reports the outcome once per showing, as a REBORN event with
 * true or false. The countdown, the close button and a watched ad all end in Finish. allowCD stops
 * the count while an ad is requested, and finished_ shuts out ticks, clicks and ad events that
 * come after the outcome.
 */
#include "modes/quiz/RebornPanel.h"

#include <string>

#include "core/hostcalls/AnalyticsEnums.h"
#include "core/util/CommonUtil.h"
#include "core/bus/EventDispatcher.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/boot/SetTimeout.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"

namespace pellumo {

void RebornPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  cdText_ = Part<engine::Text>("baseUI/Content/Countdown/CDText");
  ring_ = Part<engine::Image>("baseUI/Content/Countdown/Ring");
  reviveBtn_ = Part<engine::Button>("baseUI/Content/ReviveBtn");
  closeBtn_ = Part<engine::Button>("baseUI/CloseBtn");
}

void RebornPanel::OnShow() {
  AppModule::OnShow();
  cd = kSeconds;
  allowCD = true;
  finished_ = false;
  if (cdText_) cdText_->SetText(std::to_string(cd));
  if (ring_) ring_->SetFillAmount(1);
  AnimateRing();
  listeners.OnClick(reviveBtn_, [this] { OnReviveClick(); });
  listeners.OnClick(closeBtn_, [this] { OnCloseClick(); });
  AdMananger& ads = AdMananger::Instance();
  listeners.Listen(ads, EventType::AD_DISPLAY_SUCCESS, EventListener::Of(this, &RebornPanel::OnAdDisplaySuccess));
  listeners.Listen(ads, EventType::AD_DISPLAY_FAIL, EventListener::Of(this, &RebornPanel::OnAdDisplayFail));
  // Real seconds: the countdown goes on whatever the game's time scale.
  SetInterval::Start(Action::Of(this, &RebornPanel::OnTick), 1, true);
}

void RebornPanel::OnHide() {
  AppModule::OnHide();
  // The interval must be cleared with the action it was started with, or it would go on ticking on
  // a hidden panel.
  SetInterval::Clear(Action::Of(this, &RebornPanel::OnTick));
  if (ring_) engine::tween::KillAll(ring_->node());
}

// Runs the ring through the share of the current second. If kSeconds were 10, a cd of 7 would take
// it from 0.7 to 0.6. The casts matter, as integer division would give 0 for every cd below
// kSeconds.
void RebornPanel::AnimateRing() {
  if (!ring_) return;
  engine::tween::KillAll(ring_->node());
  const float from = static_cast<float>(cd) / kSeconds;
  const float to = static_cast<float>(cd - 1) / kSeconds;
  engine::Image* ring = ring_;
  ring->SetFillAmount(from);
  // Linear and unscaled, to keep pace with the interval's real seconds.
  engine::tween::Value(ring->node(), from, to, 1, [ring](float v) { ring->SetFillAmount(v); })
      .SetEase(engine::Ease::kLinear)
      .SetUnscaled();
}

void RebornPanel::OnTick() {
  if (!allowCD || finished_) return;
  cd -= 1;
  if (cdText_) cdText_->SetText(std::to_string(cd));
  // Running out of time counts as declining.
  if (cd <= 0) {
    Finish(false);
    return;
  }
  AnimateRing();
}

void RebornPanel::OnReviveClick() {
  if (finished_ || !allowCD) return;
  // Pauses the countdown so the offer cannot run out during the ad, and blocks a second press.
  allowCD = false;
  if (ring_) {
    engine::tween::KillAll(ring_->node());
    // The tween stopped partway, so the ring goes back to the full value of the current second.
    ring_->SetFillAmount(static_cast<float>(cd) / kSeconds);
  }
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Revive, AdType::reward, true, true);
}

void RebornPanel::OnAdDisplaySuccess(const BaseEvent& evt) {
  if (!AdMananger::IsPlacement(evt, AdName::PellumoGame_Revive) || finished_) return;
  NativeCallUtil::Instance().ReportEvent(Category::QuizRevive, EventName::ga_game_answeragain, ReportEventType::tab);
  Finish(true);
}

void RebornPanel::OnAdDisplayFail(const BaseEvent& evt) {
  if (!AdMananger::IsPlacement(evt, AdName::PellumoGame_Revive) || finished_) return;
  // The count goes on from the same cd, and the revive button works again.
  allowCD = true;
  AnimateRing();
}

void RebornPanel::OnCloseClick() {
  if (finished_) return;
  Finish(false);
  NativeCallUtil::Instance().ReportEvent(Category::QuizRevive, EventName::ga_game_againskip, ReportEventType::tab);
}

void RebornPanel::Finish(bool revived) {
  // Set before hiding and dispatching, so whatever those set off finds the offer already closed.
  finished_ = true;
  Hide();
  // On true the question screen lets the player pick again; on false it sends the wrong pick as
  // final.
  GlobalDispatcher::Instance().DispatchEvent(EventType::REBORN, revived);
}

}  // namespace pellumo
