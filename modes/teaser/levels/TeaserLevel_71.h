#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
}

namespace pellumo {

class TeaserDragUI;

// Level 71, the elephant in the fridge: open the fridge (its closed door is a button), drag the
// elephant inside, and the door shuts on it: right.
class TeaserLevel_71 : public BaseTeaserTopic {
 public:
  TeaserDragUI* elephant = nullptr;
  engine::Button* fridgeClose = nullptr;
  engine::Node* fridgeOpen = nullptr;
  bool isFridgeOpen = false;

  // Inside the open fridge: the elephant's local position in this box.
  static bool Inside(engine::Vec2 p) { return 80 <= p.x && p.x <= 190 && 0 <= p.y && p.y <= 150; }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void ShowOpen(bool open);
};

}  // namespace pellumo
