/*
 * Offers lanterns for a watched ad or for coins and closes when either is granted. A watched ad
 * leads from its display success to a reward request, and the AD_REWARD answer hides the dialog; a
 * purchase goes straight from the shop request to SHOP_BUY. There is no opener's action to run, so
 * nothing is carried from one showing to the next.
 */
#include "modes/quiz/LanternAlertPanel.h"

#include <string>

#include "core/hostcalls/AnalyticsEnums.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "host/AdMananger.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void LanternAlertPanel::OnAwake() {
  TopUpDialog::OnAwake();
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  // Read once at awake, with the struct's default size when no config has been loaded; the watch
  // offer, by contrast, is decided afresh in OnShow.
  SetPack(config ? config->lantern_coin_ad_count : wire::AdBannerConfig{}.lantern_coin_ad_count);
}

void LanternAlertPanel::OnShow() {
  TopUpDialog::OnShow();
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  // With no config or a count of 0 the ad offer is off, and buying with coins remains.
  ShowWatch(config && config->not_enough_prop_reward.reward_count > 0);
  ShowPrice(Constant::LANTERN_SHOP_ID, true);
  listeners.Listen(AdMananger::Instance(), EventType::AD_DISPLAY_SUCCESS,
                   EventListener::Of(this, &LanternAlertPanel::OnAdDisplaySuccess));
  HttpManager& http = HttpManager::Instance();
  listeners.Listen(http, EventType::AD_REWARD, EventListener::Of(this, &LanternAlertPanel::OnAdReward));
  listeners.Listen(http, EventType::SHOP_BUY, EventListener::Of(this, &LanternAlertPanel::OnShopBuy));
}

void LanternAlertPanel::OnWatchClick() {
  NativeCallUtil::Instance().ReportEvent(Category::QuizGame, EventName::ga_pkgame_quickbuy, ReportEventType::tab,
                                         WayType::lanternWatchAd);
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Buypops, AdType::reward, true, true);
}

void LanternAlertPanel::OnBuyClick() {
  NativeCallUtil::Instance().ReportEvent(Category::QuizGame, EventName::ga_pkgame_quickbuy, ReportEventType::tab,
                                         WayType::wrong);
  HttpManager::Instance().RequestBuyShopItem(Constant::LANTERN_SHOP_ID);
}

void LanternAlertPanel::OnAdDisplaySuccess(const BaseEvent& evt) {
  // Without this filter, the display of an unrelated ad would request a lantern reward.
  if (!AdMananger::IsPlacement(evt, AdName::PellumoGame_Buypops)) return;
  HttpManager::Instance().RequestAdBannerReward(RewardTypeSend::LANTERN_NOT_ENOUGH);
}

void LanternAlertPanel::OnAdReward(const BaseEvent& evt) {
  const auto* paid = evt.Get<RewardType>();
  // The payload names what was paid, so an energy reward, for instance, leaves the dialog open.
  if (paid && *paid == RewardType::LANTERN) Hide();
}

void LanternAlertPanel::OnShopBuy(const BaseEvent&) {
  Hide();
  // The dialog is hidden before the animation panel is shown. Only the purchase starts the
  // animation from here; the ad path just closes.
  ModuleManager::Instance().Show(ModuleType::RewardAnimationPanel, RewardAnimationType::LANTERN);
}

}  // namespace pellumo
