#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Node;
}

namespace pellumo {

class TeaserDragUI;

// Colours home: red and yellow are warm colours and belong in the warm box (`redBorder`), blue
// in the cool box (`blueBorder`); yellow has no box of its own. Every drop reports right and the
// level looks at the pieces not yet done: one less than 100 from its box slides to the box + (1, 1)
// and is frozen; once all three are in, the level is right at (0, 0) 0.5 s later. A piece dropped
// that close to the other box is wrong there and slides back to where it started.
//
// Template fields: red, blue, yellow (paths of the three pieces), redBorder, blueBorder (paths
// of the two boxes).
class TeaserLevel_35 : public BaseTeaserTopic {
 public:
  engine::Node* red = nullptr;
  engine::Node* blue = nullptr;
  engine::Node* yellow = nullptr;
  engine::Node* redBorder = nullptr;
  engine::Node* blueBorder = nullptr;
  TeaserDragUI* redDrag = nullptr;
  TeaserDragUI* blueDrag = nullptr;
  TeaserDragUI* yellowDrag = nullptr;
  bool redDone = false;
  bool blueDone = false;
  bool yellowDone = false;

  static constexpr float kNear = 100;

  void OnChooseAnswer(const BaseEvent& e) override;
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  // Checks one piece against its box (and the wrong box); true when it is done now.
  bool Check(engine::Node* piece, TeaserDragUI* drag, engine::Node* border, engine::Node* wrongBorder);
  bool judged_ = false;
};

}  // namespace pellumo
