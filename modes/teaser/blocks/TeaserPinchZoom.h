#pragma once

#include "engine/base/Math.h"
#include "engine/base/Signal.h"
#include "modes/teaser/blocks/TeaserBlock.h"

namespace engine {
class Node;
}

namespace pellumo {

// Pinch zoom: while two or more fingers are on the screen, every frame in which the first or the
// second of them moved compares their distance with the distance of the two points remembered
// from the previous such frame: farther apart grows the zoom factor by `step` (held at `max`),
// otherwise it shrinks by `step` (held at `min`). The block then remembers the two points, sets
// the target's scale to the factor and raises onZoom. When two fingers come down their points
// are remembered first, so a gesture's first step already goes the way the fingers move.
// On a desktop Ctrl + the mouse wheel is the pinch (engine/platform/DesktopStandIns).
//
// Template fields: target (path; default the block's node), min, max (floats, 0.25 and 1),
// start (the factor before the first pinch; default the target's x scale), step (0.02),
// rightAtMax (bool, false: when true, reaching `max` is right at the target's position).
class TeaserPinchZoom : public TeaserBlock {
 public:
  engine::Node* target = nullptr;
  float min = 0.25f;
  float max = 1.0f;
  float step = 0.02f;
  bool rightAtMax = false;

  float distance = 0;  // the zoom factor
  engine::Vec2 oldPosition1, oldPosition2;

  engine::Signal<float> onZoom;  // the new factor, after the target was scaled

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool hasStart_ = false;
  float start_ = 0;
};

}  // namespace pellumo
