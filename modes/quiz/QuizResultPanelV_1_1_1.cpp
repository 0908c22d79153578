/*
 * Shows the verdict passed in as panel data and turns one button press into one ReceiveReward
 * call. OnShow chooses the win or the lose group and frees btnType, which the three click handlers
 * then use as a lock. Next and confirm claim at once, while the ad button only starts the ad and
 * leaves the claim to OnAdDisplaySuccess.
 */
#include "modes/quiz/QuizResultPanelV_1_1_1.h"

#include <string>

#include "core/hostcalls/AnalyticsEnums.h"
#include "core/util/CommonUtil.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "modes/quiz/QuizController.h"

namespace pellumo {

void QuizResultPanelV_1_1_1::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  title_ = Part<engine::Text>("baseUI/Ribbon/Title");
  winRewardText_ = Part<engine::Text>("baseUI/Content/WinGroup/RewardText");
  loseRewardText_ = Part<engine::Text>("baseUI/Content/LoseGroup/RewardText");
  // Each group is found as the parent of its reward text, so without that text the group is null
  // and is neither shown nor hidden.
  winGroup_ = winRewardText_ ? winRewardText_->node()->parent() : nullptr;
  loseGroup_ = loseRewardText_ ? loseRewardText_->node()->parent() : nullptr;
  watchAdText_ = Part<engine::Text>("baseUI/Content/WinGroup/WatchAdBtn/Label");
  watchAdBtn_ = Part<engine::Button>("baseUI/Content/WinGroup/WatchAdBtn");
  nextBtn_ = Part<engine::Button>("baseUI/Content/WinGroup/NextBtn");
  confirmBtn_ = Part<engine::Button>("baseUI/Content/LoseGroup/ConfirmBtn");
}

void QuizResultPanelV_1_1_1::OnShow() {
  AppModule::OnShow();
  btnType = -1;
  const auto* verdict = DataAs<wire::BalanceQuizData>();
  // Copied into the panel because the ad handler still needs ad_multiple later; without a payload
  // a default record is shown.
  verdict_ = verdict ? *verdict : wire::BalanceQuizData{};
  // Only 1 counts as right; every other value shows the lose group.
  const bool right = verdict_.result_type == 1;
  if (winGroup_) winGroup_->SetActive(right);
  if (loseGroup_) loseGroup_->SetActive(!right);
  if (title_) title_->SetText(right ? WIN_TITLE : LOSE_TITLE);
  // 50 coins read "x50", and an ad_multiple of 3 gives "Rewardx3" on the ad button.
  const std::string coins = "x" + std::to_string(verdict_.question_coin);
  if (right) {
    if (winRewardText_) winRewardText_->SetText(coins);
    if (watchAdText_) watchAdText_->SetText("Rewardx" + std::to_string(verdict_.ad_multiple));
  } else if (loseRewardText_) {
    loseRewardText_->SetText(coins);
  }
  listeners.OnClick(watchAdBtn_, [this] { OnWatchAdClick(); });
  listeners.OnClick(nextBtn_, [this] { OnNextClick(); });
  listeners.OnClick(confirmBtn_, [this] { OnConfirmClick(); });
  AdMananger& ads = AdMananger::Instance();
  listeners.Listen(ads, EventType::AD_DISPLAY_SUCCESS,
                       EventListener::Of(this, &QuizResultPanelV_1_1_1::OnAdDisplaySuccess));
  listeners.Listen(ads, EventType::AD_DISPLAY_FAIL, EventListener::Of(this, &QuizResultPanelV_1_1_1::OnAdDisplayFail));
  ads.ShowAd(AdName::PellumoGame_Answeraccount, AdType::result_card, false, false);
}

void QuizResultPanelV_1_1_1::OnHide() {
  AppModule::OnHide();
  AdMananger& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_Answeraccount, AdType::result_card);
}

void QuizResultPanelV_1_1_1::OnWatchAdClick() {
  if (btnType != -1) return;
  btnType = 1;
  // Nothing is claimed yet: btnType stays 1 and blocks the other buttons until the ad reports
  // success or failure.
  AdMananger::Instance().ShowAd(AdName::PellumoGame_RewardX, AdType::reward, true, true);
}

void QuizResultPanelV_1_1_1::OnNextClick() {
  if (btnType != -1) return;
  btnType = 2;
  QuizController::Instance().ReceiveReward(false);
}

void QuizResultPanelV_1_1_1::OnConfirmClick() {
  if (btnType != -1) return;
  btnType = 3;
  QuizController::Instance().ReceiveReward(false);
}

void QuizResultPanelV_1_1_1::OnAdDisplaySuccess(const BaseEvent& evt) {
  // Accepts the event only for this placement and only while this panel's ad button holds the
  // lock.
  if (!AdMananger::IsPlacement(evt, AdName::PellumoGame_RewardX) || btnType != 1) return;
  Hide();
  NativeCallUtil::Instance().ReportEvent(Category::RewardResult, EventName::ga_result_adsreward, ReportEventType::tab,
                                         WayType::quiz, verdict_.ad_multiple);
  QuizController::Instance().ReceiveReward(true);
}

void QuizResultPanelV_1_1_1::OnAdDisplayFail(const BaseEvent& evt) {
  if (!AdMananger::IsPlacement(evt, AdName::PellumoGame_RewardX) || btnType != 1) return;
  // Frees the lock, so the player can try the ad again or take the plain reward.
  btnType = -1;
}

}  // namespace pellumo
