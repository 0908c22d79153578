#pragma once

#include "engine/scene/Component.h"

namespace pellumo {

// The short pop of the right and wrong marks ("Component/TeaserRight", "Component/TeaserWrong"):
// when the mark is made it grows from nothing to full size in 0.5 s, stays 0.5 s (shrinking back
// to nothing meanwhile when `narrow`) and is destroyed; a mark lives one second. It runs on the
// mark's own node, so a mark whose level goes first goes with it.
//
// Template fields: narrow (bool, false).
class TeaserChooseResultIconComponent : public engine::Component {
 public:
  static constexpr float kGrowSeconds = 0.5f;
  static constexpr float kStaySeconds = 0.5f;

  bool narrow = false;
  engine::Node* rt() const { return node(); }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;
};

}  // namespace pellumo
