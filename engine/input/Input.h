#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

// The frame's input as state: the events that arrived this frame, and which keys went down, are
// held, or went up. Pointer routing to nodes builds on the events list.
class Input {
 public:
  // Replaces last frame's events with this frame's and updates the key states.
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

 private:
  std::vector<InputEvent> events_;
  std::set<Key> down_, held_, up_;
  std::string typed_;
  bool quit_ = false;
};

}  // namespace engine
