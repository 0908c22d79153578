/*
 * Turns pointer and contact callbacks on a puzzle piece into movement and global events. A drag
 * records the offset between piece and finger, Follow applies it on each move, and the end of the
 * drag hands the piece to TeaserDropRules. The rules answer through ReportRight or SnapBack, which
 * share Report with the tap path, so listeners receive one kind of answer event whatever the
 * gesture.
 */
#include "modes/teaser/TeaserDragUI.h"

#include "core/bus/EventDispatcher.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/TeaserChooseResultEventData.h"
#include "modes/teaser/TeaserDropRules.h"

namespace pellumo {

void TeaserDragUI::Deserialize(engine::FieldReader& reader) {
  reader.Read("isRight", isRight);
  reader.Read("level", level);
  reader.Read("isDragY", isDragY);
  reader.Read("isEnableDrag", isEnableDrag_);
}

void TeaserDragUI::Awake() {
  boxCollider_ = node()->GetComponent<engine::BoxCollider2D>();
  initPos = node()->anchoredPosition();
}

engine::Vec2 TeaserDragUI::GetPos() const { return node()->localPosition(); }

std::string TeaserDragUI::GetCollisionName() const {
  // The handle may outlive the node it refers to, hence the check before its name is read.
  engine::Node* other = otherCollisionRT_.Get();
  return other ? other->name() : std::string();
}

void TeaserDragUI::SetBoxColliderEnabled(bool enabled) {
  if (boxCollider_) boxCollider_->SetEnabled(enabled);
}

void TeaserDragUI::OnPointerDown(const engine::PointerEventData&) { isClick = true; }

void TeaserDragUI::OnPointerClick(const engine::PointerEventData&) { Report(isRight, node()->anchoredPosition()); }

void TeaserDragUI::OnBeginDrag(const engine::PointerEventData& event) {
  if (!isEnableDrag_) return;
  dragging_ = true;
  // With the piece at (100, 50) and the finger at (90, 40) the offset is (10, 10). A finger at
  // (120, 70) then puts the piece at (130, 80), or at (130, 50) when isDragY is off. The first
  // Follow therefore leaves the piece in place and just records the finger.
  offset = node()->worldPosition() - event.position;
  Follow(event.position);
  isClick = false;
  GlobalDispatcher::Instance().DispatchEvent(EventType::DRAGING, true);
}

void TeaserDragUI::OnDrag(const engine::PointerEventData& event) {
  if (!isEnableDrag_ || !dragging_) return;
  Follow(event.position);
}

void TeaserDragUI::OnEndDrag(const engine::PointerEventData& event) {
  // Filters out the end of a drag that was refused at its start, so no drop rule runs for it.
  if (!dragging_) return;
  dragging_ = false;
  if (!isEnableDrag_) return;
  Follow(event.position);
  // The rule may destroy this piece: what follows uses nothing of it.
  TeaserDropRules::Apply(*this);
  GlobalDispatcher::Instance().DispatchEvent(EventType::DRAGING, false);
}

void TeaserDragUI::Follow(engine::Vec2 finger) {
  globalMousePos = finger;
  engine::Node* piece = node();
  if (isDragY) {
    piece->SetWorldPosition(finger + offset);
  } else {
    piece->SetWorldPosition({finger.x + offset.x, piece->worldPosition().y});
  }
}

void TeaserDragUI::OnContactBegin(engine::Node& other) {
  isCollision = true;
  // Set before the event goes out, so that a listener can already ask the piece what it touched.
  otherCollisionRT_ = &other;
  GlobalDispatcher::Instance().DispatchEvent(EventType::TEASER_COLLISION_ENTER, this);
}

void TeaserDragUI::OnContactEnd(engine::Node*) {
  isCollision = false;
  GlobalDispatcher::Instance().DispatchEvent(EventType::TEASER_COLLISION_EXIT);
}

void TeaserDragUI::ReportRight() { Report(true, node()->anchoredPosition()); }

void TeaserDragUI::SnapBack() {
  // Taken before the slide starts, so the wrong mark appears where the piece was dropped and not
  // at its home.
  const engine::Vec2 dropped = node()->anchoredPosition();
  // Ends a slide still running on the piece, which would otherwise compete with the move home.
  engine::tween::KillAll(node());
  engine::tween::Move(node(), initPos, 0.5f);
  Report(false, dropped);
}

void TeaserDragUI::Report(bool right, engine::Vec2 at) {
  GlobalDispatcher::Instance().DispatchEvent(EventType::TEASER_CHOOSE_ANSWER, TeaserChooseResultEventData{right, at});
}

}  // namespace pellumo
