#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/platform/InputEvent.h"

namespace engine {

enum class TouchPhase {
  kBegan,       // went down this frame
  kMoved,       // moved this frame
  kStationary,  // held without moving this frame
  kEnded,       // lifted this frame (listed for this one frame)
};

// A pointer that is down: a finger, the left mouse button or a desktop stand-in finger.
// Positions are in canvas units (origin at the centre, y up).
struct Touch {
  int pointerId = 0;
  Vec2 position;
  Vec2 deltaPosition;  // movement this frame
  Vec2 startPosition;  // where it went down
  TouchPhase phase = TouchPhase::kBegan;
};

// The device's acceleration in units of g (see InputEvent::ax); zero until a sample arrives.
struct Acceleration {
  float x = 0, y = 0, z = 0;
};

// The frame's input as state: the events that arrived this frame, which keys went down, are
// held, or went up, the pointers that are down (touches), and the last acceleration sample.
// Routing pointer events to nodes is the EventSystem's work, built on the events list.
class Input {
 public:
  // Replaces last frame's events with this frame's and updates the states from them, in order.
  void BeginFrame(std::vector<InputEvent> events);

  const std::vector<InputEvent>& events() const { return events_; }
  bool GetKeyDown(Key key) const { return down_.count(key) > 0; }
  bool GetKey(Key key) const { return held_.count(key) > 0; }
  bool GetKeyUp(Key key) const { return up_.count(key) > 0; }
  // The back key this frame: Escape on a desktop, back on a phone.
  bool BackPressed() const { return GetKeyDown(Key::kEscape) || GetKeyDown(Key::kBack); }
  // UTF-8 text typed this frame.
  const std::string& typedText() const { return typed_; }
  bool quitRequested() const { return quit_; }
  // The window came back to the front this frame.
  bool focusGained() const { return focusGained_; }

  // Pointers down this frame, in the order they went down; one lifted this frame is still
  // listed with phase kEnded, and gone the frame after.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  const std::vector<Touch>& touches() const { return touches_; }
  // The last position of the mouse or of the last finger that moved, in canvas units.
  Vec2 pointerPosition() const { return pointerPosition_; }

  Acceleration acceleration() const { return acceleration_; }

 private:
  Touch* FindTouch(int pointerId);

  std::vector<InputEvent> events_;
  std::set<Key> down_, held_, up_;
  std::string typed_;
  bool quit_ = false;
  bool focusGained_ = false;
  std::vector<Touch> touches_;
  Vec2 pointerPosition_;
  Acceleration acceleration_;
};

}  // namespace engine
