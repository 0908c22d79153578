#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace pellumo {

// The ants and the stone: the answer is typed (its TeaserNumberEntry block, 17). The field may be
// pinched (its TeaserPinchZoom block, 0.25 to 1); below a factor of 0.3 the tiny ant on the stone
// is out of sight and the stone shows "lvl_31_pic_3", otherwise the ant is there and the stone
// shows "lvl_31_pic_1".
//
// Template fields: stone (path of the stone's Image), ant (path of the ant on it).
class TeaserLevel_31 : public BaseTeaserTopic {
 public:
  engine::Image* stone = nullptr;
  engine::Node* ant = nullptr;

  static constexpr float kSmallFactor = 0.3f;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnZoom(float factor);
};

}  // namespace pellumo
