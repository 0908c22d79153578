#pragma once

#include "engine/input/PointerEventData.h"

namespace engine {

// Interfaces a component implements to receive pointer events from the EventSystem. An event
// goes to the top-most raycast target under the pointer and bubbles up to the nearest ancestor
// (or the node itself) with an active, enabled component implementing the interface; every such
// component of that node receives it, in component order.
//
//   down     the pointer went down over the node;
//   up       the pointer that went down on the node went up (wherever it is now);
//   click    down and up over the same click handler with no drag begun in between;
//   initialize potential drag   the node will take the drag if the pointer moves far enough;
//   begin drag / drag / end drag   after the pointer moved the drag threshold from where it went
//            down; end drag comes on release, wherever the pointer is;
//   scroll   the wheel turned over the node;
//   enter / exit   the pointer came over the node or one of its descendants, or left them;
//   select / deselect   a press made the node the selected one (focus), or another press took
//            the selection away.
//
// Handlers run inside the input stage of the frame and may destroy nodes, change the tree or
// inject events; the EventSystem holds handles and re-checks them after every call.

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& event) = 0;
};

class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& event) = 0;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& event) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& event) = 0;
};

class InitializePotentialDragHandler {
 public:
  virtual ~InitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(const PointerEventData& event) = 0;
};

class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& event) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(const PointerEventData& event) = 0;
};

class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& event) = 0;
};

class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& event) = 0;
};

class SelectHandler {
 public:
  virtual ~SelectHandler() = default;
  virtual void OnSelect() = 0;
};

class DeselectHandler {
 public:
  virtual ~DeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

}  // namespace engine
