#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
}

namespace pellumo {

class TeaserDragUI;

// Level 94: a cat hides under the cushion. Tapping the cat (`rightCat`, found once the cushion
// `dragUI` is moved) freezes the cushion, lifts the cat to the front of the level (a direct child
// of the level object, drawn over everything) and is right where the cat is. It counts once.
//
// Template fields: dragUI (path of a TeaserDragUI), rightCat (path of a Button).
class TeaserLevel_94 : public BaseTeaserTopic {
 public:
  TeaserDragUI* dragUI = nullptr;
  engine::Button* rightCat = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  bool found_ = false;
};

}  // namespace pellumo
