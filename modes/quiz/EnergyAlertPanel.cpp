/*
 * Offers energy for a watched ad or for coins, then runs the opener's action. The ad path takes
 * several steps: OnWatchClick shows the ad, its display success makes OnAdDisplaySuccess request
 * the reward, and the AD_REWARD answer leads to OnEnergyArrived. The coin path goes from the shop
 * request to SHOP_BUY and ends in the same method. OnShow must store the action first, because
 * both paths finish by running it.
 */
#include "modes/quiz/EnergyAlertPanel.h"

#include <string>

#include "core/hostcalls/AnalyticsEnums.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "host/AdMananger.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void EnergyAlertPanel::OnAwake() {
  TopUpDialog::OnAwake();
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  // Without a loaded config the pack size falls back to the default member value of a fresh
  // AdBannerConfig.
  SetPack(config ? config->energy_coin_ad_count : wire::AdBannerConfig{}.energy_coin_ad_count);
}

void EnergyAlertPanel::OnShow() {
  TopUpDialog::OnShow();
  if (const auto* alert = DataAs<EnergyAlertData>()) {
    onAdSuccess_ = alert->onAdSuccess;
  } else if (const auto* action = DataAs<Action>()) {
    onAdSuccess_ = *action;  // the success action given on its own
  } else {
    // Clears what an earlier showing may have left when it was closed without energy arriving;
    // otherwise that old action would run after this purchase.
    onAdSuccess_ = nullptr;
  }
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  // A missing config counts as no ads left, so the watch offer needs both a config and a positive
  // count.
  ShowWatch(config && config->ad_energy_reward.reward_count > 0);
  ShowPrice(Constant::ENERGY_SHOP_ID, false);
  AdMananger& ads = AdMananger::Instance();
  listeners.Listen(ads, EventType::AD_DISPLAY_SUCCESS, EventListener::Of(this, &EnergyAlertPanel::OnAdDisplaySuccess));
  HttpManager& http = HttpManager::Instance();
  listeners.Listen(http, EventType::AD_REWARD, EventListener::Of(this, &EnergyAlertPanel::OnAdReward));
  listeners.Listen(http, EventType::SHOP_BUY, EventListener::Of(this, &EnergyAlertPanel::OnShopBuy));
  ads.ShowAd(AdName::PellumoGame_Getpower, AdType::common_card, false, false);
}

void EnergyAlertPanel::OnHide() {
  TopUpDialog::OnHide();
  AdMananger& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_Getpower, AdType::common_card);
  // The card of the screen the dialog was opened over comes back.
  ModuleManager& modules = ModuleManager::Instance();
  // The slot screen is asked first, so its card wins if both screens count as shown. With neither
  // shown, no card is brought back.
  if (modules.ModuleIsShow(ModuleType::SlotPanel)) {
    ads.ShowAd(AdName::PellumoGame_Slotdown, AdType::slots_card, false, false);
  } else if (modules.ModuleIsShow(ModuleType::MainPanel)) {
    ads.ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
  }
}

void EnergyAlertPanel::OnWatchClick() {
  NativeCallUtil::Instance().ReportEvent(Category::QuizGame, EventName::ga_pkgame_quickbuy, ReportEventType::tab,
                                         WayType::energyWatchAd);
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Buyenergy, AdType::reward, true, true);
}

void EnergyAlertPanel::OnBuyClick() {
  NativeCallUtil::Instance().ReportEvent(Category::QuizGame, EventName::ga_pkgame_quickbuy, ReportEventType::tab,
                                         WayType::right);
  HttpManager::Instance().RequestBuyShopItem(Constant::ENERGY_SHOP_ID);
}

void EnergyAlertPanel::OnAdDisplaySuccess(const BaseEvent& evt) {
  // Display events of other placements arrive here too; only this dialog's own reward ad may claim
  // energy.
  if (!AdMananger::IsPlacement(evt, AdName::PellumoGame_Buyenergy)) return;
  HttpManager::Instance().RequestAdBannerReward(RewardTypeSend::ENERGY_REWARD);
}

void EnergyAlertPanel::OnAdReward(const BaseEvent& evt) {
  const auto* paid = evt.Get<RewardType>();
  // AD_REWARD also reports other kinds of reward, which must not close this dialog.
  if (paid && *paid == RewardType::ENERGY) OnEnergyArrived();
}

void EnergyAlertPanel::OnShopBuy(const BaseEvent&) { OnEnergyArrived(); }

void EnergyAlertPanel::OnEnergyArrived() {
  Hide();
  Action action = onAdSuccess_;
  // The member is emptied before the action runs. If the action opens this dialog again, OnShow
  // stores a new action that clearing afterwards would wipe out, and a second arrival finds
  // nothing to run.
  onAdSuccess_ = nullptr;
  if (action) action();
}

}  // namespace pellumo
