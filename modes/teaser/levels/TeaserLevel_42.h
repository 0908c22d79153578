#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Image;
}

namespace pellumo {

// The bowling ball: the number of its holes is typed (its TeaserNumberEntry block, 3). Just
// before the right judgement the ball turns to show its holes: `circle` shows "lvl_42_pic_1",
// its size unchanged.
//
// Template fields: circle (path of the ball's Image).
class TeaserLevel_42 : public BaseTeaserTopic {
 public:
  engine::Image* circle = nullptr;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
};

}  // namespace pellumo
