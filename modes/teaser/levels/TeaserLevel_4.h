#pragma once

#include <vector>

#include "engine/base/Math.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// The odd one out that moves: `right_btn` is put on one of six places of a three-by-two grid,
// drawn afresh each time the level opens, over one of the look-alikes; tapping it is right. The
// look-alikes are pieces that judge themselves by their flags (wrong).
//
// Template fields: right_btn (path of the right one).
class TeaserLevel_4 : public BaseTeaserTopic {
 public:
  engine::Node* right_btn = nullptr;
  engine::Node* rightRT = nullptr;  // right_btn's own transform
  std::vector<engine::Vec2> vectors;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
};

}  // namespace pellumo
