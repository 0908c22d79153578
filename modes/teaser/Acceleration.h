#pragma once

#include "engine/scene/Component.h"

namespace pellumo {

// The shake detector of the shake levels' templates. Every frame it reads the device
// acceleration's y (in g) and raises ACCELERATION when y rose by more than kThreshold since the
// previous frame. There is no other debouncing: a sustained shake raises it on every frame of a
// rise that steep. On a desktop the S key is the shake (engine/platform/DesktopStandIns).
//
// Template fields: none.
class Acceleration : public engine::Component {
 public:
  static constexpr float kThreshold = 0.8f;

  float previousAccY = 0;
  float currentAccY = 0;
  float dAccY = 0;

 protected:
  void Update() override;
};

}  // namespace pellumo
