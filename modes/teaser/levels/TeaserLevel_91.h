#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// Level 91: a man sleeps beside a balloon. A piece touching the balloon ("baloon", or a "ring")
// bursts it: the bang wakes the man 0.5 s later, a heart shows at 1 s and the level is right at
// its middle at 1.5 s.
//
// Template fields: heart, manAwake, manSleeping, baloon, baloonBoom (paths; heart, manAwake and
// baloonBoom hidden at creation).
class TeaserLevel_91 : public BaseTeaserTopic {
 public:
  engine::Node* heart = nullptr;
  engine::Node* manAwake = nullptr;
  engine::Node* manSleeping = nullptr;
  engine::Node* baloon = nullptr;
  engine::Node* baloonBoom = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnCollision(const BaseEvent& evt);
  bool burst_ = false;
};

}  // namespace pellumo
