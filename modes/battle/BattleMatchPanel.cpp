/*
 * Animates the waiting screen on two separate clocks: the frame update moves the magnifier, while
 * a repeating interval swaps the ring sprites. The interval starts on showing and is cleared on
 * hiding through an Action built from the same object and method, so the two calls must stay
 * matched.
 */
#include "modes/battle/BattleMatchPanel.h"

#include <cmath>
#include <numbers>

#include "core/boot/SetTimeout.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void BattleMatchPanel::OnAwake() {
  AppModule::OnAwake();
  if (auto* image = Part<engine::Image>("Radar/Magnifier")) magnifier_ = image->node();
  leftRing_ = Part<engine::Image>("Players/Left/Ring");
  rightRing_ = Part<engine::Image>("Players/Right/Ring");
  leftAvatar_ = Part<engine::Image>("Players/Left/Avatar");
}

void BattleMatchPanel::OnShow() {
  AppModule::OnShow();
  if (const wire::ConfigData* config = HttpManager::Instance().ConfigData())
    CommonUtil::LoadAvatar(config->avatar, leftAvatar_);
  // The left ring starts in the second colour, the right one in the first.
  leftIsB_ = false;
  SwapRings();
  PlaceMagnifier();
  SetInterval::Start(Action::Of(this, &BattleMatchPanel::SwapRings), kSwapSeconds, true);
}

void BattleMatchPanel::OnHide() {
  AppModule::OnHide();
  SetInterval::Clear(Action::Of(this, &BattleMatchPanel::SwapRings));
}

void BattleMatchPanel::OnUpdate() {
  AppModule::OnUpdate();
  if (isHide) return;
  // Half a turn per second: a frame of 0.02 s adds about 0.063 radians. The wrap below keeps the
  // angle small, so float precision does not wear off during a long wait.
  angle_ += std::numbers::pi_v<float> * engine::Engine::Get().time().deltaTime;
  angle_ = std::fmod(angle_, 2 * std::numbers::pi_v<float>);
  PlaceMagnifier();
}

void BattleMatchPanel::PlaceMagnifier() {
  if (magnifier_) magnifier_->SetAnchoredPosition({kRadius * std::cos(angle_), kRadius * std::sin(angle_)});
}

void BattleMatchPanel::SwapRings() {
  leftIsB_ = !leftIsB_;
  if (leftRing_) leftRing_->SetSprite(CommonUtil::LoadImage(leftIsB_ ? kRingB : kRingA));
  if (rightRing_) rightRing_->SetSprite(CommonUtil::LoadImage(leftIsB_ ? kRingA : kRingB));
}

}  // namespace pellumo
