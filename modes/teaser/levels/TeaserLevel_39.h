#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace pellumo {

// The red nose: holding the pig's nose tickles it, and the head reddens a little every frame
// (`initColor` falls by one from 255 and the head's colour is (1, initColor/255, initColor/255)).
// Letting go early turns it white again and starts the count afresh. When `initColor` reaches 50
// (205 frames held) the head turns white, shows "lvl_39_pic_0" (the pig blushing) and the level is
// right at the head. The hold is counted in frames. The level's other pieces snap back when
// dragged (their end-of-drag rule), a wrong try each time.
//
// Template fields: noseBtn (path of the nose, which gets a UIEventListener), pigHead (path of
// the head's Image).
class TeaserLevel_39 : public BaseTeaserTopic {
 public:
  engine::Node* noseBtn = nullptr;
  engine::Image* pigHead = nullptr;
  bool isDown = false;
  int initColor = 255;

  static constexpr int kBlushed = 50;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void Whiten();
};

}  // namespace pellumo
