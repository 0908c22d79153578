#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// The missing piece: the piece that fits slides into the picture's gap when dropped near it
// (its end-of-drag rule, slot, reports right) and the level is right there. The pieces that do
// not fit always slide back (their rule reports wrong where they were dropped): one dropped in
// the gap is wrong there, one dropped anywhere else (or tapped) is only sent back.
class TeaserLevel_12 : public BaseTeaserTopic {
 public:
  // The gap's drop box: the slot rule's own (within 50 of (200, 150) on both axes).
  static bool InGap(engine::Vec2 at);

  void OnChooseAnswer(const BaseEvent& e) override;
};

}  // namespace pellumo
