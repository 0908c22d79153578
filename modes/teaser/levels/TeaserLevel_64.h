#pragma once

#include <vector>

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

class UIEventListener;

// Level 64, the carsick monkey: nobody on the bus is sick until the phone is shaken (a bumpy
// ride, the level's shake block); then one monkey keels over, and tapping that one is right.
// Any other tap, or that monkey before the shake, is wrong.
class TeaserLevel_64 : public BaseTeaserTopic {
 public:
  engine::Node* carsickMonkey = nullptr;
  std::vector<engine::Node*> uIEventListeners;
  bool isCarsick = false;

  static constexpr float kKeelOver = -90;  // degrees
  static constexpr float kKeelSeconds = 0.5f;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnTap(engine::Node* tapped);
};

}  // namespace pellumo
