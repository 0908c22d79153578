#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

class TeaserDragUI;

// Level 75, pull the arrow: the arrow on the bow moves only sideways; pushed towards the target it
// springs back past x 210, and pulled back to x -300 (the string drawn) it flies: right.
class TeaserLevel_75 : public BaseTeaserTopic {
 public:
  static constexpr float kPushLimit = 210;
  static constexpr float kDrawn = -300;
  static constexpr float kTargetX = 150;  // where the loosed arrow's centre lands, its tip in the target
  static constexpr float kFlightSeconds = 0.3f;

  TeaserDragUI* arrow = nullptr;
  engine::Vec2 arrowInitPos;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnFirstFrame() override;
  void Update() override;
};

}  // namespace pellumo
