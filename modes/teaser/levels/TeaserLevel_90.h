#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
}

namespace pellumo {

class TeaserDragUI;

// Level 90: a mouse is shut in a can. Once the machine is opened (`openBtn`), the can put in its
// slot (local x -100..40, y 35..65) comes out open; half a second later the mouse climbs out and
// runs home to (-200, 140) over the next half second, and 1.2 s after the can went in the level is right.
//
// Template fields: openBtn (path of a Button), cat, stoveOpen, canWithMouse, mouse (paths; all
// but the cat hidden at creation; the mouse below canWithMouse), can (path of a TeaserDragUI).
class TeaserLevel_90 : public BaseTeaserTopic {
 public:
  static constexpr float kMinX = -100, kMaxX = 40, kMinY = 35, kMaxY = 65;

  engine::Button* openBtn = nullptr;
  engine::Node* cat = nullptr;
  engine::Node* stoveOpen = nullptr;
  engine::Node* canWithMouse = nullptr;
  engine::Node* mouse = nullptr;
  TeaserDragUI* can = nullptr;
  bool isStoveOpen = false;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  bool opened_ = false;
};

}  // namespace pellumo
