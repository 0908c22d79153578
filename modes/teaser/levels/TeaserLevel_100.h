#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Node;
}

namespace pellumo {

// Level 100, the soda bottle: the player shakes the phone (the level's TeaserShake solves it);
// the shaken bottle foams over and its cap flies off.
//
// Template objects: sodaNormal (the closed bottle), soda (the foaming bottle, hidden when the
// level is made), sodaCap (the cap, flying up to world y 560 over 0.5 s on the shake).
class TeaserLevel_100 : public BaseTeaserTopic {
 public:
  static constexpr float kCapFlightY = 560.0f;
  static constexpr float kCapFlightSeconds = 0.5f;

  engine::Node* sodaNormal = nullptr;
  engine::Node* soda = nullptr;
  engine::Node* sodaCap = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnShake();
};

}  // namespace pellumo
