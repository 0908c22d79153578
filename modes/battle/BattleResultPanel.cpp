/*
 * Presents a finished battle and leads the player back to the start screen. OnShow takes the
 * BalanceInfo, picks the win or lose look through Won(), hides both buttons and starts the badge
 * render last. That render ends by sending SHOW_BATTLE_RESULT_BUTTON, which OnShowButtons answers
 * by revealing the one button that fits the result. The ad card is requested in OnShow and taken
 * down in OnHide.
 */
#include "modes/battle/BattleResultPanel.h"

#include <string>

#include "core/bus/EventDispatcher.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "modes/battle/BattleController.h"
#include "modes/battle/DanComponent.h"

namespace pellumo {

void BattleResultPanel::OnAwake() {
  AppModule::OnAwake();
  title_ = Part<engine::Image>("Title");
  if (auto* light = Part<engine::Image>("Light")) light_ = light->node();
  dan_ = Part<DanComponent>("Dan");
  scoreText_ = Part<engine::Text>("Score");
  rewardText_ = Part<engine::Text>("RewardGroup/Text");
  // The group is taken as the text's direct parent, so a node put between the two in the template
  // would be toggled instead of the group.
  rewardGroup_ = rewardText_ ? rewardText_->node()->parent() : nullptr;
  streakText_ = Part<engine::Text>("StreakGroup/Text");
  streakGroup_ = streakText_ ? streakText_->node()->parent() : nullptr;
  receiveBtn_ = Part<engine::Button>("ReceiveBtn");
  playAgainBtn_ = Part<engine::Button>("PlayAgainBtn");
}

void BattleResultPanel::OnShow() {
  AppModule::OnShow();
  // With no BalanceInfo in the panel's data, info_ keeps what it held before.
  if (const auto* info = DataAs<wire::BalanceInfo>()) info_ = *info;
  if (rewardText_) rewardText_->SetText("+" + std::to_string(info_.add_coin));
  if (streakText_) streakText_->SetText(std::to_string(info_.win_repeat) + " win");
  if (scoreText_) scoreText_->SetText(std::to_string(info_.scores));
  if (title_) title_->SetSprite(CommonUtil::LoadImage(Won() ? kWinTitle : kLoseTitle));
  if (light_) {
    light_->SetActive(Won());
    // OnUpdate adds to the current angle, so without this a second win would start where the last
    // one stopped.
    light_->SetLocalRotation(0);
  }
  if (rewardGroup_) rewardGroup_->SetActive(Won());
  if (streakGroup_) streakGroup_->SetActive(info_.win_repeat > 1);
  if (receiveBtn_) receiveBtn_->node()->SetActive(false);
  if (playAgainBtn_) playAgainBtn_->node()->SetActive(false);

  listeners.Listen(GlobalDispatcher::Instance(), EventType::SHOW_BATTLE_RESULT_BUTTON,
                   EventListener::Of(this, &BattleResultPanel::OnShowButtons));
  listeners.OnClick(receiveBtn_, [] {
    NativeCallUtil::Instance().ReportEvent(Category::PkGame, EventName::ga_pkgame_receive, ReportEventType::tab);
    BattleController::Instance().BackToStart(true);
  });
  listeners.OnClick(playAgainBtn_, [] {
    NativeCallUtil::Instance().ReportEvent(Category::PkGame, EventName::ga_pkgame_playagain, ReportEventType::tab);
    BattleController::Instance().BackToStart(false);
  });
  AdMananger::Instance().ShowAd(AdName::PellumoGame_fightendnative, AdType::pkresult_card, false, false);
  // Has to stay after the listener and the hiding of the buttons: when the rank does not move, the
  // badge announces its end inside this very call.
  if (dan_) dan_->RenderDisplay(info_.dan, Won());
}

void BattleResultPanel::OnHide() {
  AppModule::OnHide();
  AdMananger::Instance().HideAd(AdName::PellumoGame_fightendnative, AdType::pkresult_card);
}

void BattleResultPanel::OnUpdate() {
  AppModule::OnUpdate();
  // After a loss the light is inactive and nothing turns. After a win, a frame of 0.02 s turns it
  // by 2 degrees.
  if (isHide || !light_ || !light_->activeSelf()) return;
  // Clockwise: rotation counts counter-clockwise.
  light_->SetLocalRotation(light_->localRotation() - kLightDegreesPerSecond * engine::Engine::Get().time().deltaTime);
}

void BattleResultPanel::OnShowButtons(const BaseEvent&) {
  if (Won()) {
    if (receiveBtn_) receiveBtn_->node()->SetActive(true);
  } else if (playAgainBtn_) {
    playAgainBtn_->node()->SetActive(true);
  }
}

}  // namespace pellumo
