#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace pellumo {

// The owl in the leaves: the leaves are pieces thrown off the screen's edge (their end-of-drag
// rule reports right); on the first such throw the owl comes out in full view and the level is
// right where the leaf was dropped. A tapped leaf reports wrong, which is ignored; a tap on the
// tree itself (looking in the wrong place) is wrong there.
//
// Template fields: owl (path of the owl's Image), tree (path of the tappable tree).
class TeaserLevel_8 : public BaseTeaserTopic {
 public:
  engine::Image* owl = nullptr;
  engine::Node* tree = nullptr;

  void OnChooseAnswer(const BaseEvent& e) override;
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
};

}  // namespace pellumo
