#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
}

namespace pellumo {

// Level 61, the long neck: Jack has to pass an exam he did not study for. Tapping him stretches
// his neck over to his neighbour's paper; when his head arrives he is happy and the level is right.
class TeaserLevel_61 : public BaseTeaserTopic {
 public:
  engine::Button* boySad = nullptr;
  engine::Node* boyHappy = nullptr;
  engine::Node* longNeck = nullptr;
  engine::Vec2 targetPos{0, 156};
  engine::Vec2 neckSize{190, 22};

  static constexpr const char* kTitle = "Jack did not study for the exam.\nBut he has to pass.";
  static constexpr float kHeadTurn = -22;  // degrees
  static constexpr float kNeckTurn = 15;   // degrees
  static constexpr float kStretchSeconds = 1;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void Stretch();
  bool stretching_ = false;
};

}  // namespace pellumo
