#pragma once

#include <vector>

#include "engine/base/Math.h"
#include "engine/platform/InputEvent.h"

namespace engine {

// Stands in on a desktop for what only a phone can do, by rewriting the platform's events as a
// phone would have reported them:
//
//   second finger   the right mouse button puts a finger down where the mouse is; it stays
//                   there, held, until the button is released (so "hold both" works: right
//                   press on one thing, move, left press on the other);
//   pinch           the wheel with Ctrl held puts two fingers down around the mouse and moves
//                   them apart (wheel away from you) or together (towards you), a step per
//                   notch; they lift when Ctrl is released or the wheel rests for a moment;
//   shake           the S key (while no text field has the focus) jolts the acceleration's y
//                   upwards for one poll, then returns it to rest.
//
// Pointer ids kStandInPointerBase (the second finger) and the two after it (the pinch) belong to
// the stand-ins. Positions are in the platform's pixels.
class DesktopStandIns {
 public:
  struct Settings {
    float pinchStartGap = 160;   // pixels between the pinch fingers when they go down
    float pinchStep = 12;        // pixels the gap changes per wheel notch
    float pinchMinGap = 20;
    double pinchIdleSeconds = 0.6;  // a pinch without a notch for this long lifts its fingers
    float shakeJolt = 1.5f;      // g added to the acceleration's y by a shake
  };
  static constexpr int kSecondFinger = kStandInPointerBase;
  static constexpr int kPinchFingerA = kStandInPointerBase + 1;
  static constexpr int kPinchFingerB = kStandInPointerBase + 2;

  DesktopStandIns() = default;
  explicit DesktopStandIns(Settings settings) : settings_(settings) {}

  // Rewrites one poll's events in place. `now` is monotonic seconds; while `textInputActive` the
  // shake key is left to the text field.
  void Translate(std::vector<InputEvent>& events, double now, bool textInputActive);

 private:
  void Finger(std::vector<InputEvent>& out, InputEvent::Type type, int id, Vec2 at) const;
  void LiftPinch(std::vector<InputEvent>& out);

  Settings settings_;
  bool secondFingerDown_ = false;
  Vec2 secondFingerAt_;
  bool pinching_ = false;
  Vec2 pinchCenter_;
  float pinchGap_ = 0;
  double lastPinchStep_ = 0;
  bool shakeToSettle_ = false;
  float restX_ = 0, restY_ = 0, restZ_ = 0;  // the last acceleration the device itself reported
};

}  // namespace engine
