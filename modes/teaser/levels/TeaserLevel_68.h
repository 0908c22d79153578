#pragma once

#include "engine/tween/Tween.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Text;
}

namespace pellumo {

class UIEventListener;

// Level 68, the broken watch: the car needs four seconds to the flag but the watch gives it
// three, so tapping the car alone always ends in a wrong try (and a fresh start a second later).
// Tapping the watch three times breaks it: the time stops, and the car arriving is right.
//
// The watch once broken stays broken until a reset: a countdown neither starts nor shows on it.
class TeaserLevel_68 : public BaseTeaserTopic {
 public:
  static constexpr int TOTAL_TIME = 3;  // seconds on the watch
  static constexpr float TARGET_X = 255;
  static constexpr float kDriveSeconds = 4;
  static constexpr int kTapsToBreak = 3;

  engine::Text* timeText = nullptr;
  engine::Node* watchCracked1 = nullptr;
  engine::Node* watchCracked2 = nullptr;
  engine::Node* watchNormal = nullptr;
  engine::Node* watchBroken = nullptr;
  engine::Node* car = nullptr;
  bool isWatchBroken = false;
  int time = TOTAL_TIME;
  int timeClickNum = 0;
  engine::Vec2 cardInitPos;
  UIEventListener* carListener = nullptr;
  UIEventListener* timeListener = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void Reset();
  void OnCarTap();
  void Tick();
  void OnTimeTap();
  void StopCountdown();
  void ShowTime();
  engine::Vec2 CarPosition() const;

  bool carTapOn_ = false;  // the car's tap handler is "added"
  engine::Tween countdown_;
  engine::Tween drive_;
};

}  // namespace pellumo
