/*
 * Starts short tweens on a node, each time killing the node's running ones first so that two never
 * drive it at once.
 */
#include "core/panels/PanelAnimation.h"

#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"

namespace pellumo {

void PanelAnimation::PopIn(engine::Node* body) {
  engine::tween::KillAll(body);
  body->SetLocalScale({0.2f, 0.2f});
  engine::tween::Scale(body, {1, 1}, 0.2f).SetEase(engine::Ease::kLinear);
}

void PanelAnimation::PopOut(engine::Node* body, std::function<void()> done) {
  // No start scale is set, so a dialog closed halfway through its pop-in shrinks from the size it
  // had reached.
  engine::tween::KillAll(body);
  engine::tween::Scale(body, {0, 0}, 0.1f).SetEase(engine::Ease::kLinear).OnComplete(std::move(done));
}

void PanelAnimation::Rise(engine::Node* toast, float height, float seconds, std::function<void()> done) {
  engine::tween::KillAll(toast);
  // The target counts from the present y, so a reused toast must be put back before this call.
  engine::tween::LocalMoveY(toast, toast->localPosition().y + height, seconds)
      .SetEase(engine::Ease::kOutCubic)
      .OnComplete(std::move(done));
}

}  // namespace pellumo
