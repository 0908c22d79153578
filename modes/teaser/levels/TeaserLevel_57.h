#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Image;
}

namespace pellumo {

class UIEventListener;

// Level 57, do nothing: the earth is safe as long as nobody presses the big button. Eleven
// seconds of the game clock without a tap are right; a tap is wrong, shows the earth in trouble
// and, half a second later, the calm earth again with the waiting clock restarted.
class TeaserLevel_57 : public BaseTeaserTopic {
 public:
  UIEventListener* btn = nullptr;
  engine::Image* earth = nullptr;
  double time = 0;  // game clock, seconds, when the waiting began

  // Whole seconds waited before the level is right: more than this many.
  static constexpr int kWaitSeconds = 10;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void Update() override;

 private:
  void OnTap();
  engine::Vec2 EarthPosition() const;
};

}  // namespace pellumo
