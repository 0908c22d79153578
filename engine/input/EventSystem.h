#pragma once

#include <map>
#include <vector>

#include "engine/context/EngineContext.h"
#include "engine/context/FrameLoop.h"
#include "engine/base/Handle.h"
#include "engine/input/PointerEventData.h"

namespace engine {

class Node;
struct InputEvent;

// Routes the frame's pointer events to the components of the nodes under the pointers (the
// handler interfaces of PointerHandlers.h). Runs at FrameStage::kInput, after Input took the
// frame's events, and handles them in the order they arrived; each pointer id (mouse, every
// finger, the desktop stand-ins) is followed on its own, so several can be down at once.
//
// Hit testing: the top-most raycast target under the point, that is the last one in draw order
// among the active, enabled graphics with raycastTarget whose rectangle contains the point, not
// clipped away by an ancestor's RectMask, and not inside a transparency group (CanvasGroup) that
// does not block raycasts. Groups that are not interactable still take hits; controls check
// interactability themselves (Selectable::IsInteractable).
class EventSystem final : public EngineSystem {
 public:
  explicit EventSystem(EngineContext& engine);
  ~EventSystem() override;

  // The engine's event system (made on first use).
  static EventSystem& Get() { return EngineContext::Get().System<EventSystem>(); }

  // The top-most raycast target at a canvas point, or null.
  Node* Raycast(Vec2 canvasPoint) const;
  // Every raycast target at the point, top-most first.
  std::vector<Node*> RaycastAll(Vec2 canvasPoint) const;

  // The selected (focused) node, such as an input field being typed into; null when none.
  Node* selected() const { return selected_.Get(); }
  // Moves the selection: the old node's DeselectHandlers run, then the new one's SelectHandlers.
  // Null clears it. Safe to call from inside handlers.
  void SetSelected(Node* node);

  // The state of a pointer the system knows of (pressed or hovering), or null.
  const PointerEventData* pointer(int pointerId) const;
  // Pointers currently pressed.
  int pressedCount() const;

  // Drag threshold in canvas units; from the engine (ceil(dpi / 80) pixels).
  float dragThreshold() const { return engine_.dragThreshold(); }

 private:
  void ProcessFrame();
  void OnDown(int id, Vec2 position);
  void OnMove(int id, Vec2 position);
  void OnUp(int id, Vec2 position);
  void OnScroll(Vec2 position, Vec2 wheel);
  void UpdateHover(PointerEventData& data, Node* hit);
  PointerEventData& Pointer(int id);

  EngineContext& engine_;
  FrameLoop::HookId hook_ = 0;
  std::map<int, PointerEventData> pointers_;
  std::map<int, std::vector<Handle<Node>>> hovered_;  // per pointer: the hit node and its ancestors
  Handle<Node> selected_;
};

}  // namespace engine
