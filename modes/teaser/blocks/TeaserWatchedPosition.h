#pragma once

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/base/Signal.h"
#include "modes/teaser/blocks/TeaserBlock.h"

namespace pellumo {

class TeaserDragUI;

// Watched position: every frame while the level takes answers, reads a piece's local position
// (TeaserDragUI::GetPos) and acts when it is inside a box (bounds included unless `inclusive` is
// false): the piece may be frozen (its dragging switched off) and put in its place, onEnter runs,
// and with `solve` the level is right at the piece's anchored position. It watches until the
// piece first enters, or for as long as the level lives without `once`.
//
// Template fields: piece (path of a TeaserDragUI), box ([minX, minY, maxX, maxY] of the local
// position), inclusive (true), freeze (false), placeAt ([x, y] local position to jump to),
// solve (false), once (true).
class TeaserWatchedPosition : public TeaserBlock {
 public:
  TeaserDragUI* piece = nullptr;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool inclusive = true;
  bool freeze = false;
  bool hasPlace = false;
  engine::Vec2 placeAt;
  bool solve = false;
  bool once = true;

  engine::Signal<TeaserDragUI*> onEnter;

  bool Inside(engine::Vec2 local) const;
  bool entered() const { return entered_; }
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override { watched_ = piece; }
  void Update() override;

 private:
  engine::Handle<TeaserDragUI> watched_;  // the piece, which a level may destroy
  bool entered_ = false;
};

}  // namespace pellumo
