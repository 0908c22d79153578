/*
 * Turns the frame's event list into state that can be polled. BeginFrame first clears what lasts
 * one frame (key edges, typed text, focus, ended touches), then applies the events in order; held
 * keys, the quit request, the pointer position and the last acceleration carry over between
 * frames.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

Touch* Input::FindTouch(int pointerId) {
  // Ended touches are passed over, so a pointer lifted and pressed again within one frame gets a
  // second entry beside the ended one.
  for (Touch& t : touches_)
    if (t.pointerId == pointerId && t.phase != TouchPhase::kEnded) return &t;
  return nullptr;
}

void Input::BeginFrame(std::vector<InputEvent> events) {
  events_ = std::move(events);
  down_.clear();
  up_.clear();
  typed_.clear();
  focusGained_ = false;
  // Touches lifted last frame go; the rest start this frame standing still.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) { return t.phase == TouchPhase::kEnded; }),
                 touches_.end());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::kStationary;
    t.deltaPosition = {};
  }
  for (const InputEvent& e : events_) {
    switch (e.type) {
      case InputEvent::Type::kKeyDown:
        // Key repeats don't count as a new press. A key pressed and released in the same frame is
        // in both down_ and up_, but not in held_.
        if (!e.repeat) down_.insert(e.key);
        held_.insert(e.key);
        break;
      case InputEvent::Type::kKeyUp:
        up_.insert(e.key);
        held_.erase(e.key);
        break;
      case InputEvent::Type::kTextInput:
        typed_ += e.text;
        break;
      case InputEvent::Type::kQuit:
        quit_ = true;
        break;
      case InputEvent::Type::kFocusGained:
        focusGained_ = true;
        break;
      case InputEvent::Type::kPointerDown: {
        pointerPosition_ = e.position;
        if (e.button != 0) break;
        Touch* t = FindTouch(e.pointerId);
        if (!t) {
          touches_.push_back({});
          t = &touches_.back();
        }
        *t = Touch{e.pointerId, e.position, {}, e.position, TouchPhase::kBegan};
        break;
      }
      case InputEvent::Type::kPointerMove:
        pointerPosition_ = e.position;
        if (Touch* t = FindTouch(e.pointerId)) {
          // Moves add up over the frame: from x 10 to 13 to 18 gives a delta of 8.
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          // A touch that began this frame stays kBegan even if it also moved, so its start isn't
          // missed.
          if (t->phase != TouchPhase::kBegan) t->phase = TouchPhase::kMoved;
        }
        break;
      case InputEvent::Type::kPointerUp:
        pointerPosition_ = e.position;
        if (e.button != 0) break;
        if (Touch* t = FindTouch(e.pointerId)) {
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          t->phase = TouchPhase::kEnded;
        }
        break;
      case InputEvent::Type::kAcceleration:
        acceleration_ = {e.ax, e.ay, e.az};
        break;
      default:
        break;
    }
  }
}

}  // namespace engine
