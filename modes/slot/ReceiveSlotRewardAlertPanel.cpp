/*
 * Shows the prize handed over by the slot machine and sends one claim for it, plain or multiplied.
 * OnShow copies the prize into reward_, and its rand_string is the token that each claim request
 * carries. The close and claim buttons send the request at once, while the watch button only
 * starts an ad and the claim follows from the ad's success event.
 */
#include "modes/slot/ReceiveSlotRewardAlertPanel.h"

#include <string>

#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/util/CommonUtil.h"
#include "core/boot/Debug.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

// The prize icon by reward type; empty for a type without a picture.
const char* IconOf(int rewardType) {
  switch (rewardType) {
    case 1: return "Texture/icon_coin";
    case 2: return "Texture/lantern_icon";
    case 3: return "Texture/icon_energy";
    default: return "";
  }
}

constexpr float kRaysTurnSeconds = 12.0f;  // one slow turn of the light behind the prize

}  // namespace

void ReceiveSlotRewardAlertPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  icon_ = Part<engine::Image>("baseUI/Content/Icon");
  amount_ = Part<engine::Text>("baseUI/Content/Amount");
  closeBtn_ = Part<engine::Button>("baseUI/CloseBtn");
  watchBtn_ = Part<engine::Button>("baseUI/Buttons/WatchBtn");
  // The plain claim in plain sight (optional): the same as closing.
  claimBtn_ = node()->FindComponent<engine::Button>("baseUI/Buttons/ClaimBtn");
  watchText_ = Part<engine::Text>("baseUI/Buttons/WatchBtn/Label");
  rays_ = node()->Find("baseUI/Content/Rays");
}

void ReceiveSlotRewardAlertPanel::OnShow() {
  AppModule::OnShow();
  const wire::SlotReward* data = DataAs<wire::SlotReward>();
  // Without data the reward is reset to a default one, so the prize of an earlier showing can't be
  // drawn or claimed again.
  reward_ = data ? *data : wire::SlotReward{};
  if (icon_) {
    icon_->SetSprite(std::string(IconOf(reward_.reward_type)));
    icon_->SetNativeSize();
  }
  if (amount_) amount_->SetText("+" + std::to_string(reward_.reward));
  if (watchText_) {
    const wire::AdBannerGameConfig* rules = HttpManager::Instance().AdBannerGameConfig();
    // Until the server's rules are there, the label uses the default multiple that the record
    // itself declares.
    const int multiple = rules ? rules->slot_double_multiple : wire::AdBannerGameConfig{}.slot_double_multiple;
    watchText_->SetText("Claim x" + std::to_string(multiple));
  }
  if (rays_) {
    // An earlier turn is ended first so that two never run on the node together. A full -360
    // degrees ends where it began, and with linear easing each 12 second loop joins the next
    // without a visible jump, at 30 degrees a second.
    engine::tween::KillAll(rays_);
    rays_->SetLocalRotation(0);
    engine::tween::Rotate(rays_, -360, kRaysTurnSeconds).SetEase(engine::Ease::kLinear).SetLoops(-1);
  }
  listeners.OnClick(closeBtn_, [this] { OnClickCloseBtn(); });
  listeners.OnClick(claimBtn_, [this] { OnClickCloseBtn(); });
  listeners.OnClick(watchBtn_, [this] { OnClickWatchBtn(); });
  AdMananger& ads = AdMananger::Instance();
  listeners.Listen(ads, EventType::AD_DISPLAY_SUCCESS, EventListener::Of(this, &ReceiveSlotRewardAlertPanel::OnAdCallback));
  ads.ShowAd(AdName::PellumoGame_slotsendpopnative, AdType::slotresult_card, false, false);
}

void ReceiveSlotRewardAlertPanel::OnHide() {
  AppModule::OnHide();
  AdMananger& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_slotsendpopnative, AdType::slotresult_card);
  // The endless turn of the light would go on under a hidden dialog.
  if (rays_) engine::tween::KillAll(rays_);
}

void ReceiveSlotRewardAlertPanel::OnClickCloseBtn() {
  // The token is copied before Hide, so the request doesn't depend on what hiding does to the
  // panel's state.
  const std::string token = reward_.rand_string;
  Hide();
  HttpManager::Instance().RequestReceiveSlotReward(token, 0);
  NativeCallUtil::Instance().ReportEvent(Category::RewardResult, EventName::ga_result_close, ReportEventType::tab,
                                         WayType::slots);
}

// Nothing is claimed here and the dialog stays open. If the ad never reports success, the player
// can still watch again or take the plain prize.
void ReceiveSlotRewardAlertPanel::OnClickWatchBtn() {
  AdMananger::Instance().ShowAd(AdName::PellumoGame_SlotsRewardx, AdType::reward, true, true);
  NativeCallUtil::Instance().ReportEvent(Category::RewardResult, EventName::ga_result_adsreward, ReportEventType::tab,
                                         WayType::slots);
}

void ReceiveSlotRewardAlertPanel::OnAdCallback(const BaseEvent& evt) {
  // The ad manager raises the same event for other placements, and this dialog also shows a native
  // card of its own. Only the rewarded placement may lead to the multiplied claim.
  if (!AdMananger::IsPlacement(evt, AdName::PellumoGame_SlotsRewardx)) return;
  const std::string token = reward_.rand_string;
  Hide();
  HttpManager::Instance().RequestReceiveSlotReward(token, 1);
}

}  // namespace pellumo
