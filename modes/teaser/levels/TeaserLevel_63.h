#pragma once

#include "engine/tween/Tween.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
}

namespace pellumo {

// Level 63, the race: GO sends the three cars to the finish; the big one is the slowest and loses
// unless it has taken the nitro (a piece named "nitrobar" dragged onto it), which cuts its time.
// The check comes when the big car's run ends: right with the nitro, otherwise wrong and the cars
// back at the start a second later. GO may be pressed again at any time; a new run replaces the
// check of the one before.
class TeaserLevel_63 : public BaseTeaserTopic {
 public:
  static constexpr float SMALL_TIME = 1.3f;
  static constexpr float MIDDLE_TIME = 1.5f;
  static constexpr float BIG_TIME = 1.7f;
  static constexpr float REDUCE_TIME = 0.8f;
  static constexpr float DELAY_RESET_TIME = 1;
  static constexpr float TARGET_X = 200;
  static constexpr float INIT_X = -230;

  engine::Node* smallCar = nullptr;
  engine::Node* middleCar = nullptr;
  engine::Node* bigCar = nullptr;
  engine::Node* nitrobar = nullptr;
  engine::Button* goBtn = nullptr;
  float reduceTime = BIG_TIME;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void Go();
  void Check();
  void OnCollision(const BaseEvent& evt);
  engine::Tween check_;
  engine::Tween reset_;
};

}  // namespace pellumo
