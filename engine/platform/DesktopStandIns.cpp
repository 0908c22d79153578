/*
 * Rewrites each poll's events into a new list, passing most through and turning right clicks, Ctrl
 * with the wheel and the S key into touches and accelerations. Gestures span polls, so their state
 * lives in members. Translate has to be called on every poll, even one without events, because the
 * end of a shake and the idle lift of a pinch happen there.
 */
#include "engine/platform/DesktopStandIns.h"

#include <algorithm>

namespace engine {

void DesktopStandIns::Finger(std::vector<InputEvent>& out, InputEvent::Type type, int id, Vec2 at) const {
  InputEvent e;
  e.type = type;
  e.pointerId = id;
  e.position = at;
  out.push_back(e);
}

void DesktopStandIns::LiftPinch(std::vector<InputEvent>& out) {
  if (!pinching_) return;
  // The gap is unchanged since the last move, so both fingers lift exactly where they last were.
  float half = pinchGap_ / 2;
  Finger(out, InputEvent::Type::kPointerUp, kPinchFingerA, pinchCenter_ - Vec2{half, 0});
  Finger(out, InputEvent::Type::kPointerUp, kPinchFingerB, pinchCenter_ + Vec2{half, 0});
  pinching_ = false;
}

void DesktopStandIns::Translate(std::vector<InputEvent>& events, double now, bool textInputActive) {
  std::vector<InputEvent> out;
  out.reserve(events.size() + 4);
  // The rest reading ends the previous call's jolt. It goes first, so a real reading or a new
  // shake in this poll still comes after it.
  if (shakeToSettle_) {
    InputEvent rest;
    rest.type = InputEvent::Type::kAcceleration;
    rest.ax = restX_;
    rest.ay = restY_;
    rest.az = restZ_;
    out.push_back(rest);
    shakeToSettle_ = false;
  }
  for (InputEvent& e : events) {
    bool mouse = e.pointerId == 0;
    switch (e.type) {
      case InputEvent::Type::kPointerDown:
      case InputEvent::Type::kPointerUp: {
        // Touches and the left button pass through unchanged.
        if (!mouse || e.button == 0) {
          out.push_back(e);
          break;
        }
        if (e.button != 2) break;  // the middle button is nothing on a phone
        bool down = e.type == InputEvent::Type::kPointerDown;
        if (down && !secondFingerDown_) {
          secondFingerDown_ = true;
          secondFingerAt_ = e.position;
          Finger(out, InputEvent::Type::kPointerDown, kSecondFinger, secondFingerAt_);
        } else if (!down && secondFingerDown_) {
          secondFingerDown_ = false;
          // Lifts at the place of the press, not where the mouse is now, so the held finger never
          // appears to jump.
          Finger(out, InputEvent::Type::kPointerUp, kSecondFinger, secondFingerAt_);
        }
        break;
      }
      case InputEvent::Type::kWheel:
        if (!e.control) {
          out.push_back(e);
          break;
        }
        if (!pinching_) {
          pinching_ = true;
          // The centre is fixed for the whole pinch; later mouse movement does not shift it.
          pinchCenter_ = e.position;
          pinchGap_ = settings_.pinchStartGap;
          float half = pinchGap_ / 2;
          Finger(out, InputEvent::Type::kPointerDown, kPinchFingerA, pinchCenter_ - Vec2{half, 0});
          Finger(out, InputEvent::Type::kPointerDown, kPinchFingerB, pinchCenter_ + Vec2{half, 0});
        }
        // With the default settings one notch away takes the gap from 160 to 172, putting the
        // fingers 86 either side of the centre. The minimum keeps them from meeting or crossing.
        pinchGap_ = std::max(settings_.pinchMinGap, pinchGap_ + e.wheel.y * settings_.pinchStep);
        lastPinchStep_ = now;
        {
          float half = pinchGap_ / 2;
          Finger(out, InputEvent::Type::kPointerMove, kPinchFingerA, pinchCenter_ - Vec2{half, 0});
          Finger(out, InputEvent::Type::kPointerMove, kPinchFingerB, pinchCenter_ + Vec2{half, 0});
        }
        break;
      case InputEvent::Type::kKeyUp:
        // The fingers lift before the key release is passed on.
        if (e.key == Key::kControl) LiftPinch(out);
        out.push_back(e);
        break;
      case InputEvent::Type::kKeyDown:
        out.push_back(e);
        // Ignoring repeats makes a held key one shake.
        if (e.key == Key::kCharacter && (e.character == 's' || e.character == 'S') && !e.repeat && !e.control &&
            !textInputActive) {
          InputEvent jolt;
          jolt.type = InputEvent::Type::kAcceleration;
          jolt.ax = restX_;
          jolt.ay = restY_ + settings_.shakeJolt;
          jolt.az = restZ_;
          out.push_back(jolt);
          shakeToSettle_ = true;
        }
        break;
      case InputEvent::Type::kAcceleration:
        // Only incoming readings set the rest values; a jolt goes straight to the output, so
        // shakes cannot add up.
        restX_ = e.ax;
        restY_ = e.ay;
        restZ_ = e.az;
        out.push_back(e);
        break;
      default:
        out.push_back(e);
        break;
    }
  }
  // Checked after the loop, so a notch in this very poll has already renewed the time.
  if (pinching_ && now - lastPinchStep_ > settings_.pinchIdleSeconds) LiftPinch(out);
  events = std::move(out);
}

}  // namespace engine
