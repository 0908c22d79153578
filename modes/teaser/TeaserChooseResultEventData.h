#pragma once

#include "engine/base/Math.h"

namespace pellumo {

// The payload of TEASER_CHOOSE_ANSWER: what a piece reported and where, as the anchored
// position of the piece in its parent (the level's layout units), where the mark is shown.
struct TeaserChooseResultEventData {
  bool isRight = false;
  engine::Vec2 vector2;
};

}  // namespace pellumo
