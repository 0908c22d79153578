#pragma once

#include <string>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/input/PointerHandlers.h"
#include "engine/physics/ContactReceiver.h"
#include "engine/scene/Component.h"

namespace engine {
class BoxCollider2D;
class Node;
}  // namespace engine

namespace pellumo {

// A puzzle piece of a level template: it can be tapped, dragged and can touch other pieces.
//   - A tap (press and release with no drag begun in between, dragging allowed or not) reports
//     the piece's `isRight` at its anchored position (TEASER_CHOOSE_ANSWER).
//   - A drag moves the piece with the finger, keeping the offset it had when the drag began;
//     without `isDragY` it moves only sideways. Drags raise DRAGING true and false. When the
//     drag ends the piece is put under the finger and the end-of-drag rule numbered `level`
//     runs (TeaserDropRules: merge, edge throw, home, slot, coin deposit, snap back, ...).
//   - Its BoxCollider2D touching another collider sets `isCollision` and `otherCollisionRT`
//     (kept after they part) and raises TEASER_COLLISION_ENTER with the piece; parting raises
//     TEASER_COLLISION_EXIT. Which pieces touch is the template's collider layers and masks.
// A piece whose dragging is off (IsEnableDrag false) still reports taps but neither moves nor
// raises DRAGING. Positions are anchored positions in the piece's parent: the level's layout
// units when the piece is a direct child of the level object.
//
// Template fields: isRight (bool, false), level (int, 0: no end-of-drag rule), isDragY (bool,
// true), isEnableDrag (bool, true). The node needs a raycast-target graphic; a BoxCollider2D on it
// makes it touch.
class TeaserDragUI : public engine::Component,
                     public engine::PointerDownHandler,
                     public engine::PointerClickHandler,
                     public engine::BeginDragHandler,
                     public engine::DragHandler,
                     public engine::EndDragHandler,
                     public engine::ContactReceiver {
 public:
  bool isRight = false;
  int level = 0;
  bool isDragY = true;

  engine::Node* rt() const { return node(); }
  engine::Vec2 initPos;        // anchored position when the piece was made
  engine::Vec2 globalMousePos; // the finger in canvas space, last value
  engine::Vec2 offset;         // piece minus finger at the start of a drag
  bool isClick = false;        // a press began and no drag has started since
  bool isCollision = false;    // touching something now

  // The local position of the piece's pivot (its place in its parent's own space).
  engine::Vec2 GetPos() const;
  bool IsEnableDrag() const { return isEnableDrag_; }
  void SetIsEnableDrag(bool enabled) { isEnableDrag_ = enabled; }
  // The name of the last thing touched, "" when it never touched anything (or it is gone).
  std::string GetCollisionName() const;
  engine::Node* GetCollision() const { return otherCollisionRT_.Get(); }
  void SetBoxColliderEnabled(bool enabled);
  engine::BoxCollider2D* boxCollider() const { return boxCollider_; }

  // The two reports the end-of-drag rules make: right at the piece's anchored position now;
  // and the snap back, which slides the piece home over 0.5 s and reports wrong where it was
  // dropped.
  void ReportRight();
  void SnapBack();

  void OnPointerDown(const engine::PointerEventData& event) override;
  void OnPointerClick(const engine::PointerEventData& event) override;
  void OnBeginDrag(const engine::PointerEventData& event) override;
  void OnDrag(const engine::PointerEventData& event) override;
  void OnEndDrag(const engine::PointerEventData& event) override;
  void OnContactBegin(engine::Node& other) override;
  void OnContactEnd(engine::Node* other) override;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;

 private:
  void Follow(engine::Vec2 finger);
  void Report(bool right, engine::Vec2 at);

  bool isEnableDrag_ = true;
  bool dragging_ = false;  // this piece's drag began (so its end is this piece's to handle)
  engine::Handle<engine::Node> otherCollisionRT_;
  engine::BoxCollider2D* boxCollider_ = nullptr;
};

}  // namespace pellumo
