/*
 * Offers a reward for watching an ad and holds back the skip button for a moment. OnShow resets
 * the button and its text, starts the wait and connects the listeners. A tap on a gift only asks
 * for the ad; the reward is requested from the server when the ad manager reports a successful
 * display for this placement.
 */
#include "modes/teaser/TeaserGiftPanel.h"

#include <string>

#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void TeaserGiftPanel::OnAwake() {
  AppModule::OnAwake();
  skipBtn_ = Part<engine::Button>("skipBtn");
  skipText_ = Part<engine::Text>("skipBtn/skipText");
  for (int i = 0; i < 3; ++i) gifts_[i] = Part<engine::Button>("Image/gift" + std::to_string(i));
}

void TeaserGiftPanel::OnShow() {
  AppModule::OnShow();
  if (skipBtn_) {
    // Reset on every show, because the previous one left the button enabled and its text visible.
    skipBtn_->SetInteractable(false);
    engine::Button* skip = skipBtn_;
    engine::Text* text = skipText_;
    if (text) {
      // Stops a fade left over from an earlier show, which would raise the alpha again after it is
      // set to 0.
      engine::tween::KillAll(text->node());
      text->SetAlpha(0);
    }
    // Bound to the panel: a dialog closed within the two seconds starts its wait afresh.
    engine::tween::KillAll(node());
    // Used purely as a timer, hence the empty update callback. The button reacts after 2 s, and
    // the text then fades in until 3 s.
    engine::tween::Value(node(), 0, 1, kSkipWaitSeconds, [](float) {}).SetUnscaled().OnComplete([skip, text] {
      skip->SetInteractable(true);
      if (text) engine::tween::Fade(text, 1, kSkipFadeSeconds).SetUnscaled();
    });
  }
  // The boxes share one handler, so which of them is tapped makes no difference.
  for (engine::Button* gift : gifts_) listeners.OnClick(gift, [this] { OnGiftClick(); });
  listeners.OnClick(skipBtn_, [this] { OnSkipClick(); });
  listeners.Listen(AdMananger::Instance(), EventType::AD_DISPLAY_SUCCESS,
                   EventListener::Of(this, &TeaserGiftPanel::OnAdDisplaySuccess));
  NativeCallUtil::Instance().ReportEvent(Category::rewardpage, EventName::ga_game_tipreward_impression,
                                         ReportEventType::pv);
}

void TeaserGiftPanel::OnGiftClick() { AdMananger::Instance().ShowAd(AdName::Teaser_gift, AdType::reward, true, true); }

void TeaserGiftPanel::OnAdDisplaySuccess(const BaseEvent& evt) {
  // The event is raised by the shared ad manager, so displays for other placements have to be
  // ignored here.
  if (!AdMananger::IsPlacement(evt, AdName::Teaser_gift)) return;
  Hide();
  HttpManager::Instance().RequestAdBannerReward(RewardTypeSend::TEASER_GIFT_LANTERN);
  NativeCallUtil::Instance().ReportEvent(Category::rewardpage, EventName::ga_game_tipreward_click, ReportEventType::tab);
}

void TeaserGiftPanel::OnSkipClick() {
  if (skipBtn_ && !skipBtn_->IsInteractable()) return;
  Hide();
  NativeCallUtil::Instance().ReportEvent(Category::rewardpage, EventName::ga_game_tipreward_close, ReportEventType::tab);
}

}  // namespace pellumo
