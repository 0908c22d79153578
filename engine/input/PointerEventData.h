#pragma once

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Node.h"

namespace engine {

// What a pointer handler learns about the pointer that reached it. One record per pointer id
// lives in the EventSystem for as long as the pointer is known; handlers get it by reference
// for the duration of the call. Positions are canvas units (origin at the centre, y up).
struct PointerEventData {
  int pointerId = 0;
  Vec2 position;       // now
  Vec2 delta;          // since this pointer's previous event
  Vec2 pressPosition;  // where it went down
  Vec2 scrollDelta;    // wheel steps of a scroll event, y positive away from the user
  double pressTime = 0;  // unscaled seconds when it went down
  bool pressed = false;  // between down and up
  bool dragging = false; // a drag began (the pointer moved past the drag threshold)
  bool eligibleForClick = false;  // pressed and no drag began since

  Handle<Node> hit;        // the top-most raycast target under the pointer now (may be null)
  Handle<Node> pressNode;  // the node that took the press (gets up), null when none did
  Handle<Node> clickNode;  // the node that would take a click
  Handle<Node> dragNode;   // the node that takes the drag, null when nothing there drags

  Node* hitNode() const { return hit.Get(); }
};

}  // namespace engine
