/*
 * Shows today's and tomorrow's rewards and sends the claim for today. OnShow takes today's record
 * from the panel data and looks up tomorrow's in HttpManager's week. The claim then goes one of
 * two ways: closing sends it at once, while the multiplier button first shows an ad and
 * OnAdCallback sends it afterwards. Both use RequestSignReward, and OnSignReward handles the reply
 * with the reward animation.
 */
#include "hub/sign/SignRewardPanel.h"

#include <string>

#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/util/CommonUtil.h"
#include "core/boot/Debug.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "hub/sign/SignRewardItem.h"
#include "protocol/HttpManager.h"
#include "protocol/RewardTypes.h"

namespace pellumo {

namespace {

}  // namespace

void SignRewardPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  today_ = {Part<SignRewardItem>("baseUI/Content/Today/rewardItem1"),
            Part<SignRewardItem>("baseUI/Content/Today/rewardItem2")};
  tomorrow_ = {Part<SignRewardItem>("baseUI/Content/Tomorrow/rewardItem1"),
               Part<SignRewardItem>("baseUI/Content/Tomorrow/rewardItem2")};
  multipleBtn_ = Part<engine::Button>("baseUI/Buttons/MultipleBtn");
  multipleText_ = Part<engine::Text>("baseUI/Buttons/MultipleBtn/Multiple");
  closeBtn_ = Part<engine::Button>("baseUI/CloseBtn");
  // The plain claim in plain sight (optional): the same as closing.
  claimBtn_ = node()->FindComponent<engine::Button>("baseUI/Buttons/ClaimBtn");
}

// Splits one day over the two slots, since a slot shows just one kind. A reward of 50 with a prop
// of 3 gives "x50" coins and "x3" lanterns; a prop of 3 alone goes in the first slot and the
// second is hidden. A row lacking either slot is left untouched.
void SignRewardPanel::Fill(const Row& row, const wire::SignData& day) {
  if (!row.first || !row.second) return;
  if (day.reward > 0 && day.prop > 0) {
    row.first->SetData(day.reward, 0);
    row.second->SetData(0, day.prop);
  } else if (day.reward > 0 && day.prop == 0) {
    row.first->SetData(day.reward, 0);
    row.second->SetData(0, 0);
  } else if (day.reward == 0 && day.prop > 0) {
    row.first->SetData(0, day.prop);
    row.second->SetData(0, 0);
  } else {
    row.second->SetData(0, 0);
  }
}

void SignRewardPanel::OnShow() {
  AppModule::OnShow();
  const wire::SignData* data = DataAs<wire::SignData>();
  // Opened without a record, the dialog falls back to a default one, so the code below needs no
  // null checks.
  todaySign = data ? *data : wire::SignData{};
  if (multipleText_) multipleText_->SetText(" x" + std::to_string(todaySign.ad_mutiple));
  Fill(today_, todaySign);
  const int tomorrowDay = todaySign.day == 7 ? 1 : todaySign.day + 1;
  if (const std::vector<wire::SignData>* week = HttpManager::Instance().SignConfigData()) {
    for (const wire::SignData& day : *week) {
      // Matched by day number and not by position, so the order of the week's records does not
      // matter. Today 3 looks for 4.
      if (day.day != tomorrowDay) continue;
      Fill(tomorrow_, day);
      break;
    }
  }
  listeners.OnClick(multipleBtn_, [this] { OnClickMultiple(); });
  listeners.OnClick(closeBtn_, [this] { OnClickClose(); });
  listeners.OnClick(claimBtn_, [this] { OnClickClose(); });
  listeners.Listen(HttpManager::Instance(), EventType::SIGN_REWARD, EventListener::Of(this, &SignRewardPanel::OnSignReward));
  listeners.Listen(AdMananger::Instance(), EventType::AD_DISPLAY_SUCCESS,
                   EventListener::Of(this, &SignRewardPanel::OnAdCallback));
}

void SignRewardPanel::OnClickMultiple() {
  NativeCallUtil::Instance().ReportEvent(Category::RewardResult, EventName::ga_result_adsreward, ReportEventType::tab,
                                         std::to_string(todaySign.ad_mutiple));
  // Only starts the ad. No claim is sent here; that waits for AD_DISPLAY_SUCCESS.
  AdMananger::Instance().ShowAd(AdName::PellumoGame_SignReward, AdType::reward, true, true);
}

void SignRewardPanel::OnAdCallback(const BaseEvent& evt) {
  // Events for other placements are ignored, so another ad cannot set off this claim. The 1 below
  // asks for the multiplied reward, where OnClickClose sends 0 for the plain one.
  if (!AdMananger::IsPlacement(evt, AdName::PellumoGame_SignReward)) return;
  HttpManager::Instance().RequestSignReward(todaySign.day, 1);
}

void SignRewardPanel::OnClickClose() {
  // Read before Hide, so the request does not rely on the panel's state after closing.
  const int day = todaySign.day;
  Hide();
  NativeCallUtil::Instance().ReportEvent(Category::RewardResult, EventName::ga_result_close, ReportEventType::tab,
                                         WayType::sign);
  HttpManager::Instance().RequestSignReward(day, 0);
}

void SignRewardPanel::OnSignReward(const BaseEvent& evt) {
  const wire::SignRewardData* answer = evt.Get<wire::SignRewardData>();
  // Lanterns decide the animation: an answer with add_prop above 0 plays LANTERN even if it brings
  // coins too. A missing answer plays COIN.
  const bool lanterns = answer && answer->add_prop > 0;
  ModuleManager::Instance().Show(ModuleType::RewardAnimationPanel,
                                 lanterns ? RewardAnimationType::LANTERN : RewardAnimationType::COIN);
  Hide();
}

}  // namespace pellumo
