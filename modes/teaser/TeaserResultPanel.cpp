/*
 * Shows what a solved level pays and sends the claim to TeaserController::NextLevel. The next
 * button claims at once, while the double button only starts an ad, and the claim follows when
 * AdMananger reports that ad as displayed. Conclusion and reward are read from the controller on
 * each show, so the controller must already hold the solved level by then.
 */
#include "modes/teaser/TeaserResultPanel.h"

#include <string>

#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/ModuleManager.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "modes/teaser/TeaserController.h"

namespace pellumo {

void TeaserResultPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  conclusion_ = Part<engine::Text>("baseUI/conclusion");
  rewardText_ = Part<engine::Text>("baseUI/rewardGroup/rewardText");
  nextBtn_ = Part<engine::Button>("baseUI/nextBtn");
  doubleBtn_ = Part<engine::Button>("baseUI/doubleBtn");
  closeBtn_ = Part<engine::Button>("baseUI/closeBtn");
  if (closeBtn_) closeBtn_->node()->SetActive(false);
}

void TeaserResultPanel::OnShow() {
  AppModule::OnShow();
  const TeaserController& controller = TeaserController::Instance();
  if (conclusion_) conclusion_->SetText(controller.GetLevelConclusion());
  // A reward of 20 shows as "+20".
  if (rewardText_) rewardText_->SetText("+" + std::to_string(controller.GetLevelReward()));
  listeners.OnClick(nextBtn_, [this] { OnNextClick(); });
  listeners.OnClick(doubleBtn_, [this] { OnDoubleClick(); });
  listeners.OnClick(closeBtn_, [this] { OnCloseClick(); });
  listeners.Listen(AdMananger::Instance(), EventType::AD_DISPLAY_SUCCESS,
                   EventListener::Of(this, &TeaserResultPanel::OnAdDisplaySuccess));
}

void TeaserResultPanel::OnNextClick() {
  // The first argument tells the plain claim from the doubled one: false here, true after the ad.
  TeaserController::Instance().NextLevel(false, true);
  NativeCallUtil::Instance().ReportEvent(Category::funnyresult, EventName::ga_game_tipnext_click, ReportEventType::tab);
}

// Nothing is claimed here; OnAdDisplaySuccess does that, so without a success event the dialog
// does not change.
void TeaserResultPanel::OnDoubleClick() {
  AdMananger::Instance().ShowAd(AdName::Teaser_RewardX, AdType::reward, true, true);
}

void TeaserResultPanel::OnAdDisplaySuccess(const BaseEvent& evt) {
  // The event is shared by all placements, so a success for another ad, such as a banner, must not
  // pay the doubled reward.
  if (!AdMananger::IsPlacement(evt, AdName::Teaser_RewardX)) return;
  Hide();
  TeaserController::Instance().NextLevel(true, true);
  NativeCallUtil::Instance().ReportEvent(Category::funnyresult, EventName::ga_game_tipdouble_click, ReportEventType::tab);
}

void TeaserResultPanel::OnCloseClick() {
  Hide();
  ModuleManager::Instance().Hide(ModuleType::TeaserPanel);
  ModuleManager::Instance().Show(ModuleType::TeaserChooseLevelPanel);
}

}  // namespace pellumo
