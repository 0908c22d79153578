/*
 * Plays one reward clip and closes the panel when it ends. A show picks the speed from the reward
 * type, moves the matching target node, connects the completion signal and then starts the clip.
 * If there is no type, no player or no playable clip, it schedules a hide for the next frame
 * instead. Hiding stops the player in either case.
 */
#include "hub/rewards/RewardAnimationPanel.h"

#include <vector>

#include "core/boot/Debug.h"
#include "core/boot/Main.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "hub/rewards/RewardFlightTarget.h"

namespace pellumo {

void RewardAnimationPanel::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("player", player_);
  reader.ReadRef("coinTarget", coinTarget_);
  reader.ReadRef("lanternTarget", lanternTarget_);
  reader.ReadRef("energyTarget", energyTarget_);
}

void RewardAnimationPanel::OnAwake() {
  AppModule::OnAwake();
  if (!player_) player_ = node()->GetComponent<engine::ClipPlayer>();
  if (!player_) Debug::LogError("RewardAnimationPanel on " + node()->Path() + ": no ClipPlayer");
}

// Null when the template left that target unset; AimAt then moves nothing.
engine::Node* RewardAnimationPanel::TargetOf(RewardAnimationType type) const {
  switch (type) {
    case RewardAnimationType::COIN: return coinTarget_;
    case RewardAnimationType::LANTERN: return lanternTarget_;
    case RewardAnimationType::ENERGY: return energyTarget_;
  }
  return nullptr;
}

void RewardAnimationPanel::AimAt(RewardAnimationType type) {
  engine::Node* target = TargetOf(type);
  Main* main = Main::Instance();
  if (!target || !main || !main->UILayer()) return;
  std::vector<RewardFlightTarget*> marks;
  main->UILayer()->GetComponentsInChildren(marks);
  // Depth-first order is draw order, so the last match is the one drawn on top.
  engine::Node* chosen = nullptr;
  for (RewardFlightTarget* mark : marks) {
    // A mark counts if it is of the right kind, active and enabled, and outside this panel's own
    // tree, so the animation can't aim at itself.
    if (mark->kind() == type && mark->IsActiveAndEnabled() && !node()->IsAncestorOf(mark->node()))
      chosen = mark->node();
  }
  if (chosen) target->SetWorldPosition(chosen->worldPosition());
}

void RewardAnimationPanel::OnShow() {
  AppModule::OnShow();
  // Cleared before the early returns, so a show that starts no clip doesn't report the previous
  // one.
  playedClip_.clear();
  const RewardAnimationType* type = DataAs<RewardAnimationType>();
  if (!type || !player_) {
    HideSoon();
    return;
  }
  playedTimeScale_ = *type == RewardAnimationType::COIN ? 0.8f : 1.0f;
  player_->SetTimeScale(playedTimeScale_);
  AimAt(*type);
  // Connected before Play, so a completion can't slip by before the handler is in place.
  listeners.Connect(player_->onComplete, [this](const std::string&) { OnClipComplete(); });
  const std::string name(DisplayText(*type));
  if (!player_->Play(name)) {
    HideSoon();
    return;
  }
  playedClip_ = name;
}

void RewardAnimationPanel::HideSoon() {
  // Not from inside OnShow: the panel manager announces SHOW after it, and HIDE must follow.
  Main::Instance()->RunInNextFrame(Action::Keyed(this, [this] {
    // The panel may have been hidden by other means before the next frame, so it is checked again.
    if (!isHide) Hide();
  }));
}

void RewardAnimationPanel::OnClipComplete() { Hide(); }

void RewardAnimationPanel::OnHide() {
  AppModule::OnHide();
  // Ends the clip when the panel is hidden before completion.
  if (player_) player_->Stop();
}

}  // namespace pellumo
