#pragma once

#include <array>

#include "engine/base/Math.h"
#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

class TeaserDragUI;

// Level 66, the face of vegetables: the carrot (havuc), the olives and the radish (turp) each
// have their own place on the face. Every frame, a piece not yet placed whose local position is
// inside its box is placed: its dragging stops and it jumps to its place. All three placed is
// right. A piece's faint outline on the face, the sibling named "<piece>Place", goes when the
// piece is placed.
//
// Template fields: havuc, olives, turp (the three TeaserDragUI pieces).
class TeaserLevel_66 : public BaseTeaserTopic {
 public:
  // The box a piece's local position must enter (bounds included) and where it is then put.
  struct Place {
    float minX, minY, maxX, maxY;
    engine::Vec2 pos;
    bool Inside(engine::Vec2 p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
  };
  static constexpr Place kHavuc{-60, 250, 20, 290, {-30, 240}};
  static constexpr Place kOlives{-28, 150, 15, 190, {0, 170}};
  static constexpr Place kTurp{0, 65, 40, 110, {20, 100}};

  TeaserDragUI* havuc = nullptr;
  TeaserDragUI* olives = nullptr;
  TeaserDragUI* turp = nullptr;
  engine::Vec2 havucPos = kHavuc.pos;
  engine::Vec2 olivesPos = kOlives.pos;
  engine::Vec2 turpPos = kTurp.pos;
  bool havucComplete = false;
  bool olivesComplete = false;
  bool turpComplete = false;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Update() override;

 private:
  static void Watch(TeaserDragUI* piece, const Place& place, bool& complete);
};

}  // namespace pellumo
