#pragma once

#include <vector>

#include "engine/base/Math.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// The odd one out that moves: `right_btn` is put on one of six places of a three-by-two grid,
// drawn afresh each time the level opens; tapping it is right. The look-alikes fill the other
// five places (the one standing on the drawn place swaps with it, so none is ever hidden) and
// are pieces that judge themselves by their flags (wrong).
//
// Template fields: right_btn (path of the right one), lookAlikes (paths of the other five).
class TeaserLevel_4 : public BaseTeaserTopic {
 public:
  engine::Node* right_btn = nullptr;
  engine::Node* rightRT = nullptr;  // right_btn's own transform
  std::vector<engine::Node*> lookAlikes;
  std::vector<engine::Vec2> vectors;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
};

}  // namespace pellumo
