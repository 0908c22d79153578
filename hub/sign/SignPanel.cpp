/*
 * Runs the sign-in week from request to hand-over. AddEventListener asks the server for the week,
 * and OnShow fills the cards from HttpManager's data and keeps the signable day in todaySign. A
 * tap on the sign button passes that day to the reward dialog, which makes the claim; this panel
 * sends no claim itself.
 */
#include "hub/sign/SignPanel.h"

#include <string>

#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/util/CommonUtil.h"
#include "core/boot/Debug.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/PopMessageUtil.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "hub/sign/SignItem.h"
#include "hub/sign/SignStatus.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

void Report(EventName name, ReportEventType type) {
  NativeCallUtil::Instance().ReportEvent(Category::Signpage, name, type);
}

}  // namespace

void SignPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  cmdEnum = CmdEnum::SIGN_CONFIG;
  // A card that is not found is left out, so items_ holds no nulls, but the cards after it move
  // down one index and no longer match their day.
  for (int day = 1; day <= kDayCount; ++day)
    if (SignItem* item = Part<SignItem>("baseUI/Content/Days/Day" + std::to_string(day))) items_.push_back(item);
  signBtn_ = Part<engine::Button>("baseUI/Buttons/SignBtn");
  closeBtn_ = Part<engine::Button>("baseUI/CloseBtn");
}

void SignPanel::AddEventListener() {
  // The base call comes first so that its listener is in place before the request, which may be
  // answered from the cache.
  AppModule::AddEventListener();
  HttpManager::Instance().RequestSignConfig();
}

void SignPanel::OnShow() {
  AppModule::OnShow();
  listeners.OnClick(signBtn_, [this] { OnClickSign(); });
  listeners.OnClick(closeBtn_, [this] { OnClickClose(); });

  // Cleared first, so a reopened panel cannot offer a day left from an earlier showing.
  todaySign.reset();
  if (const std::vector<wire::SignData>* week = HttpManager::Instance().SignConfigData()) {
    // Stops at the shorter of the two lists: 5 records with 7 cards fill cards 0 to 4 and leave
    // the last two as they were.
    for (size_t i = 0; i < week->size() && i < items_.size(); ++i) {
      const wire::SignData& day = (*week)[i];
      items_[i]->SetData(day);
      if (day.status == static_cast<int>(SignStatus::CAN_SIGN)) todaySign = day;
    }
  }
  // Grey look only: a tap still explains that there is nothing to sign.
  if (signBtn_) CommonUtil::SetGray(signBtn_->node(), !todaySign.has_value(), true);

  listeners.Listen(HttpManager::Instance(), EventType::SIGN_REWARD, EventListener::Of(this, &SignPanel::OnSignReward));
  // Swaps the home page ad for this page's own; OnHide makes the opposite swap, so the two must be
  // changed together.
  AdMananger& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_Homepage, AdType::main_card);
  ads.ShowAd(AdName::PellumoGame_Signin, AdType::common_card, false, false);
  Report(EventName::ga_pv, ReportEventType::pv);
}

void SignPanel::OnHide() {
  AppModule::OnHide();
  todaySign.reset();
  AdMananger& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_Signin, AdType::common_card);
  ads.ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
}

void SignPanel::OnClickSign() {
  if (!todaySign) {
    PopMessageUtil::Instance().ShowSimpleItem(kNothingToSign, POPTYPE::normal, 1.5f);
    return;
  }
  if (todaySign->status != static_cast<int>(SignStatus::CAN_SIGN)) return;
  Report(EventName::ga_signpage_sign, ReportEventType::tab);
  // A local copy, independent of todaySign, which OnHide resets.
  const wire::SignData today = *todaySign;
  ModuleManager::Instance().Show(ModuleType::SignRewardPanel, today);
  Hide();
}

void SignPanel::OnClickClose() {
  Report(EventName::ga_signpage_close, ReportEventType::tab);
  Hide();
}

void SignPanel::OnSignReward(const BaseEvent&) { Hide(); }

}  // namespace pellumo
