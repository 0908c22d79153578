#pragma once

namespace pellumo {

class TeaserDragUI;

// The end-of-drag rules of TeaserDragUI, chosen by the piece's `level` number (0 or a number not
// listed: none). Positions are the piece's anchored position at the drop, in layout units.
// "Report right" reports the drop position; "snap back" slides the piece home over 0.5 s and
// reports wrong at the drop position.
//
// While the piece touches something at the drop:
//   14        coin deposit: a piece named "coin" touching a thing not named "coin" is
//             destroyed and reports right
//   6         merge: of the two pieces the one with the larger x scale swallows the other (this
//             one on a tie loses) and grows by 0.1 over 0.5 s (ease-out-back); the survivor's
//             isRight becomes true unless its scale before the merge was 0.7 (within 0.01)
// While it touches nothing:
//   8         edge throw: y is first held within +-450; beyond x = +-350 the piece slides to
//             x = +-450 in 0.2 s and reports right
//   11        home: the piece named "duck" dropped with x < -100 and 275 < y < 375 slides to
//             (-160, 325) and reports right; any other drop snaps back
//   12        slot: within 50 of (200, 150) on both axes it slides to (206, 148) and reports
//             right; any other drop leaves it where it fell and reports nothing
//   13 15 23 26 35  every drop reports right (the level judges from the positions)
//   19        far edge: |x| >= 310 reports right
//   30 39 44 53     every drop snaps back
//   51        lamp socket: a piece with isRight dropped less than 200 from (-272, 47) slides
//             there and reports right; any other drop snaps back
//   55        small hole: less than 100 from (-230, 60) with x scale at most 0.2 it slides there
//             and reports right; any other drop snaps back
class TeaserDropRules {
 public:
  // Runs the rule of `piece.level` for the piece just dropped. The piece may be destroyed.
  static void Apply(TeaserDragUI& piece);

 private:
  static void Merge(TeaserDragUI& piece);
};

}  // namespace pellumo
