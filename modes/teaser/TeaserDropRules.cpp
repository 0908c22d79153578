/*
 * Decides what a dropped piece does, using its rule number, whether it touches something, and its
 * position. Apply first splits on contact: a touching piece can only deposit or merge, and the
 * position rules are reached by pieces that touch nothing. Outcomes go back through the piece's
 * own ReportRight and SnapBack, so this code keeps no state. After Apply returns, the caller must
 * treat the piece as possibly destroyed.
 */
#include "modes/teaser/TeaserDropRules.h"

#include <cmath>

#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/TeaserDragUI.h"

namespace pellumo {
namespace {

constexpr float kSlideSeconds = 0.5f;

float Distance(engine::Vec2 a, engine::Vec2 b) { return (a - b).Length(); }

// Slides the piece to `to` and reports right at the drop position (the slide has not moved it yet).
void SlideAndReport(TeaserDragUI& piece, engine::Vec2 to, float seconds = kSlideSeconds) {
  engine::tween::Move(piece.rt(), to, seconds);
  piece.ReportRight();
}

// The target is built from the scale passed in, adding 0.1 on both axes: 0.7 grows to 0.8.
void Grow(engine::Node* survivor, engine::Vec2 scaleBefore) {
  engine::tween::Scale(survivor, scaleBefore + engine::Vec2{0.1f, 0.1f}, kSlideSeconds).SetEase(engine::Ease::kOutBack);
}

}  // namespace

void TeaserDropRules::Apply(TeaserDragUI& piece) {
  engine::Node* n = piece.rt();
  if (piece.isCollision) {
    switch (piece.level) {
      case 14: {
        engine::Node* touched = piece.GetCollision();
        if (n->name() == "coin" && (!touched || touched->name() != "coin")) {
          // Reported before it goes: the report is judged while the piece still exists.
          piece.ReportRight();
          n->Destroy();
        }
        return;
      }
      case 6:
        Merge(piece);
        return;
      default:
        // A touching piece with any other number gets no rule at all, not even a snap back. The
        // duck of rule 11, for example, stays where it was dropped if it overlaps something.
        return;
    }
  }

  const engine::Vec2 at = n->anchoredPosition();
  switch (piece.level) {
    case 8: {
      engine::Vec2 held = at;
      // The height is corrected before the side test, so a throw to (400, 500) is first put at
      // (400, 450), reports right from there and slides to x = 450. A drop with x between -350 and
      // 350 just stays at the held height.
      if (held.y >= 450) held.y = 450;
      if (held.y <= -450) held.y = -450;
      n->SetAnchoredPosition(held);
      if (held.x > 350) {
        engine::tween::MoveX(n, 450, 0.2f);
        piece.ReportRight();
      } else if (held.x < -350) {
        engine::tween::MoveX(n, -450, 0.2f);
        piece.ReportRight();
      }
      return;
    }
    case 11:
      if (n->name() == "duck" && at.x < -100 && at.y > 275 && at.y < 375) {
        SlideAndReport(piece, {-160, 325});
      } else {
        piece.SnapBack();
      }
      return;
    case 12:
      // The limits are exclusive: x = 151 fits the slot, x = 150 does not.
      if (std::abs(at.x - 200) < 50 && std::abs(at.y - 150) < 50) SlideAndReport(piece, {206, 148});
      return;
    case 13:
    case 15:
    case 23:
    case 26:
    case 35:
      piece.ReportRight();
      return;
    case 19:
      if (std::abs(at.x) >= 310) piece.ReportRight();
      return;
    case 30:
    case 39:
    case 44:
    case 53:
      piece.SnapBack();
      return;
    case 51:
      // A distance of exactly 200, such as a drop at (-272, 247), is already too far.
      if (piece.isRight && Distance(at, {-272, 47}) < 200) {
        SlideAndReport(piece, {-272, 47});
      } else {
        piece.SnapBack();
      }
      return;
    case 55:
      if (Distance(at, {-230, 60}) < 100 && n->localScale().x <= 0.2f) {
        SlideAndReport(piece, {-230, 60});
      } else {
        piece.SnapBack();
      }
      return;
    default:
      return;
  }
}

void TeaserDropRules::Merge(TeaserDragUI& piece) {
  engine::Node* touched = piece.GetCollision();
  TeaserDragUI* other = touched ? touched->GetComponent<TeaserDragUI>() : nullptr;
  // A touched node without a drag component cannot merge, and one already being destroyed must not
  // be merged a second time.
  if (!other || touched->IsDestroying()) return;
  const engine::Vec2 a = piece.rt()->localScale();
  const engine::Vec2 b = touched->localScale();
  // The comparison is strict, so on equal scales the dragged piece is the one swallowed.
  TeaserDragUI& survivor = a.x > b.x ? piece : *other;
  TeaserDragUI& swallowed = a.x > b.x ? *other : piece;
  const engine::Vec2 before = a.x > b.x ? a : b;
  engine::tween::KillAll(survivor.rt());
  swallowed.rt()->Destroy();
  Grow(survivor.rt(), before);
  // The flag, once set, stays: a piece merged at 0.7 keeps whatever it had.
  if (std::abs(before.x - 0.7f) > 0.01f) survivor.isRight = true;
}

}  // namespace pellumo
