#pragma once

#include "engine/tween/Tween.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

class TeaserDragUI;

// Level 65, the fried egg: the egg lies in the shade; left out in the hot sun for two seconds at
// a stretch it fries, and the level is right where it lies. Back into the shade, the two seconds
// start again the next time it goes out. The sun pulses for as long as the level exists.
class TeaserLevel_65 : public BaseTeaserTopic {
 public:
  static constexpr float kFrySeconds = 2;
  static constexpr float kPulseSeconds = 1.5f;

  TeaserDragUI* eggRed = nullptr;
  engine::Node* meltedEgg = nullptr;
  engine::Node* sun = nullptr;
  bool isOut = false;

  // Out of the shade: the egg's local position past any of these.
  static bool IsOut(engine::Vec2 p) { return p.x >= 160 || p.x <= -145 || p.y >= 114 || p.y <= -124; }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void Pulse(bool grow);
  void Fry();
  engine::Tween timer_;
};

}  // namespace pellumo
