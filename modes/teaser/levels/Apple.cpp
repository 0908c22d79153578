/*
 * Moves one apple per frame and reports taps on it; Init can launch the same node again after it
 * was hidden.
 */
#include "modes/teaser/levels/Apple.h"

#include "core/widgets/UIEventListener.h"
#include "engine/scene/Node.h"

namespace pellumo {

void Apple::Awake() {
  self = node();
  clickListener = node()->GetOrAddComponent<UIEventListener>();
  clickListener->OnClick.Add([this](engine::Node*) {
    self->SetActive(false);
    if (clickAction) clickAction(dir);
  });
}

void Apple::Init(std::function<void(int)> action, int direction, int x) {
  clickAction = std::move(action);
  self->SetActive(true);
  dir = direction;
  self->SetLocalPosition({static_cast<float>(x), dir * kStartY});
}

void Apple::Update() {
  engine::Vec2 p = self->localPosition();
  p.y -= dir * kMoveSpeed;
  self->SetLocalPosition(p);
  // The start at 640 lies inside the 700 limit, so a new launch is not hidden at once. Falling
  // from 640 by 7 a frame, it passes -700 on frame 192.
  if (p.y >= kGoneY || p.y <= -kGoneY) self->SetActive(false);
}

}  // namespace pellumo
