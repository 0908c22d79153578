#pragma once

#include <functional>

#include "engine/scene/Component.h"

namespace pellumo {

class UIEventListener;

// One apple of level 79: it flies straight down (dir +1, entering from the top) or straight up
// (dir -1, from the bottom) by kMoveSpeed layout units a frame, so its speed follows the frame
// rate, and hides once it is 700 units from the middle. A tap hides it and tells the level its
// direction.
class Apple : public engine::Component {
 public:
  static constexpr float kMoveSpeed = 7;
  static constexpr float kStartY = 640;
  static constexpr float kGoneY = 700;

  engine::Node* self = nullptr;
  int dir = 1;
  UIEventListener* clickListener = nullptr;
  std::function<void(int)> clickAction;

  // Launches the apple: shown, flying in `direction` (+1 down, -1 up) from x.
  void Init(std::function<void(int)> action, int direction, int x);

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace pellumo
