/*
 * Slides the two players' cards in from opposite sides, lets the Vs image land and blow away, and
 * then reports the player as ready. The cards run on their own tweens, while the coroutine alone
 * decides when the ready message goes out. Hiding the screen stops the coroutine, so an entrance
 * cut short sends nothing.
 */
#include "modes/battle/BattleReadyPanel.h"

#include "engine/render/Image.h"
#include "engine/routine/Wait.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "host/AdMananger.h"
#include "modes/battle/BattleController.h"
#include "modes/battle/BattleReadyPlayerComponent.h"

namespace pellumo {

void BattleReadyPanel::OnAwake() {
  AppModule::OnAwake();
  self_ = Part<BattleReadyPlayerComponent>("Self");
  other_ = Part<BattleReadyPlayerComponent>("Other");
  vs_ = Part<engine::Image>("Vs");
}

void BattleReadyPanel::OnShow() {
  AppModule::OnShow();
  AdMananger::Instance().HideAd(AdName::PellumoGame_fightnative, AdType::pkhome_card);
  BattleController& battle = BattleController::Instance();
  if (self_) {
    engine::Node* n = self_->node();
    // A slide from an earlier showing may still be running and would pull the card away from its
    // new start position.
    engine::tween::KillAll(n);
    n->SetAnchoredPosition({-kCardX, kCardY});
    engine::tween::MoveX(n, 0, 0.5f).SetEase(engine::Ease::kOutBack);
    self_->RenderDisplay(battle.GetMyInfo());
  }
  if (other_) {
    engine::Node* n = other_->node();
    engine::tween::KillAll(n);
    n->SetAnchoredPosition({kCardX, -kCardY});
    engine::tween::MoveX(n, 0, 0.5f).SetEase(engine::Ease::kOutBack);
    other_->RenderDisplay(battle.GetOtherInfo());
  }
  entrance_.Stop();
  entrance_ = engine::StartRoutine(this, Entrance());
}

void BattleReadyPanel::OnHide() {
  AppModule::OnHide();
  entrance_.Stop();
}

engine::Routine BattleReadyPanel::Entrance() {
  if (vs_) {
    engine::tween::KillAll(vs_->node());
    // A completed entrance leaves the image transparent and at scale 8, so both are reset; scale 0
    // hides it until the cards have slid in.
    vs_->SetAlpha(1);
    vs_->node()->SetLocalScale({0, 0});
  }
  co_await engine::WaitForSeconds(0.5f);
  if (vs_) {
    vs_->node()->SetLocalScale({8, 8});
    engine::tween::Scale(vs_->node(), 1.0f, 1.0f).SetEase(engine::Ease::kOutBounce);
  }
  // Two seconds after it started landing (so the whole entrance lasts 3 s) it blows away.
  co_await engine::WaitForSeconds(2.0f);
  if (vs_) {
    engine::tween::Scale(vs_->node(), 8.0f, 0.5f);
    engine::tween::Fade(vs_, 0, 0.5f);
  }
  co_await engine::WaitForSeconds(0.5f);
  // Index 0 goes out unchanged, since only -1 is replaced by the current question's index.
  BattleController::Instance().SendReadyEvent(0);
}

}  // namespace pellumo
