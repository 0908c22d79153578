#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace pellumo {

// The monsters: the hero is pinched bigger (its TeaserPinchZoom block, 0.5 to 2, right at the
// hero when it reaches 2). At full size the two monsters run off (hidden) and the hero shows
// "lvl_43_pic_3", standing tall. The monsters are frozen pieces: tapping one is a wrong try.
//
// Template fields: target (path of the hero's Image), monster1, monster2 (paths).
class TeaserLevel_43 : public BaseTeaserTopic {
 public:
  engine::Image* target = nullptr;
  engine::Node* monster1 = nullptr;
  engine::Node* monster2 = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
};

}  // namespace pellumo
