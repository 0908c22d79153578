#pragma once

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/base/Signal.h"
#include "engine/input/PointerHandlers.h"
#include "engine/scene/Component.h"

namespace engine {

class Node;

// A viewport onto a larger content node that the player drags (or turns the wheel over) to
// scroll. The viewport clips the content (a RectMask is added to it if it has none); the
// content moves inside it, keeps moving after a flick (inertia, slowing by decelerationRate per
// second) and, with elastic movement, may be pulled past its edges with growing resistance and
// springs back within about `elasticity` seconds. Clamped movement stops at the edges;
// unrestricted movement never stops.
//
// The normalised position is 0..1 on each axis: x 0 shows the content's left edge, 1 its
// right edge; y 0 its bottom, 1 its top. A content no larger than the viewport along an axis
// reads 0 there. onValueChanged reports it after every frame in which the content moved or
// either rectangle changed.
//
// The scroll view goes on the node that takes the pointer (usually the viewport itself, with
// an Image as its raycast target); children such as buttons keep their clicks unless the
// pointer moves the drag threshold, when the drag becomes the scroll view's.
//
// Template fields: content (node path, required), viewport (node path; default the scroll
// view's node), horizontal (true), vertical (true), movementType (elastic, clamped,
// unrestricted), elasticity (0.1 s), inertia (true), decelerationRate (0.135), scrollSensitivity
// (40 units per wheel step).
class ScrollView : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  enum class MovementType { kUnrestricted, kElastic, kClamped };

  Node* content() const { return content_.Get(); }
  void SetContent(Node* content);
  Node* viewport() const;
  bool horizontal() const { return horizontal_; }
  bool vertical() const { return vertical_; }
  void SetAxes(bool horizontal, bool vertical);
  MovementType movementType() const { return movementType_; }
  void SetMovementType(MovementType type) { movementType_ = type; }
  void SetInertia(bool on) { inertia_ = on; }

  Vec2 normalizedPosition();
  void SetNormalizedPosition(Vec2 position);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x) { SetNormalizedAxis(0, x); }
  void SetVerticalNormalizedPosition(float y) { SetNormalizedAxis(1, y); }

  // Units per second in the viewport's space.
  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 velocity) { velocity_ = velocity; }
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  // The content's and the viewport's rectangles in the viewport's local space.
  Rect contentRect();
  Rect viewRect() const;

  // The normalised position, after every frame in which it or the rectangles changed.
  Signal<Vec2> onValueChanged;

  void OnInitializePotentialDrag(const PointerEventData& event) override;
  void OnBeginDrag(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  void OnEndDrag(const PointerEventData& event) override;
  void OnScroll(const PointerEventData& event) override;
  void Deserialize(FieldReader& reader) override;

 protected:
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  // The content pivot's position in the viewport's space, and moving it there.
  Vec2 ContentPosition() const;
  void SetContentPosition(Vec2 position);
  // How far the content must move so it covers the viewport, if it moved by `delta` first.
  Vec2 CalculateOffset(Vec2 delta);
  void SetNormalizedAxis(int axis, float value);
  Vec2 ViewPoint(Vec2 canvasPoint) const;

  Node* contentFromTemplate_ = nullptr;
  Node* viewportFromTemplate_ = nullptr;
  Handle<Node> content_;
  Handle<Node> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  MovementType movementType_ = MovementType::kElastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;
  float scrollSensitivity_ = 40;

  bool dragging_ = false;
  int dragPointer_ = -1;
  Vec2 pointerStart_;
  Vec2 contentStart_;
  Vec2 velocity_;
  bool reported_ = false;
  Vec2 previousPosition_;
  Rect previousContent_;
  Rect previousView_;
};

}  // namespace engine
