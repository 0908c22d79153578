/*
 * Moves a content node behind a clipping viewport by drag, wheel, inertia or a normalized
 * position. All geometry is handled in the viewport's local space, and moves go through
 * SetContentPosition, which honours the enabled axes. CalculateOffset tells how far a position
 * leaves a gap at an edge; the drag, wheel and per-frame code use it to clamp or to spring back.
 * LateUpdate runs the motion once the pointer has let go, measures speed during a drag, and lastly
 * reports changes through onValueChanged.
 */
#include "engine/widgets/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/context/EngineContext.h"
#include "engine/render/RectMask.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"

namespace engine {

namespace {

float Get(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
void Set(Vec2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

// How far content pulled `overStretch` units past an edge is drawn past it: the further, the
// stiffer, never more than the viewport's size.
float RubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  // In a 200 unit view, a pull of 100 gives (1 - 1 / 1.275) * 200, about 43 units, and a pull of
  // 1000 about 147.
  float pulled = (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize;
  return overStretch < 0 ? -pulled : pulled;
}

// A critically damped spring towards `target` that settles in about `smoothTime` seconds
// without overshooting; `velocity` carries over between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // True when the step has passed the target from either side: it then lands on the target with no
  // speed left.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}

// The box around all four transformed corners, because under rotation or a negative scale any of
// them can be the extreme one.
Rect BoundsIn(const Node& space, const Node& node) {
  Rect r = node.rect();
  Affine m = space.WorldToLocal() * node.LocalToWorld();
  Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
               m.Apply({r.x + r.width, r.y + r.height})};
  Vec2 mn = c[0], mx = c[0];
  for (Vec2 p : c) {
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
  }
  return Rect::FromMinMax(mn, mx);
}

}  // namespace

void ScrollView::SetContent(Node* content) { content_ = Handle<Node>(content); }

Node* ScrollView::viewport() const {
  Node* v = viewport_.Get();
  return v ? v : node();
}

void ScrollView::SetAxes(bool horizontal, bool vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
}

Rect ScrollView::viewRect() const { return viewport()->rect(); }

Rect ScrollView::contentRect() {
  Node* c = content();
  if (!c) return viewRect();
  Rect bounds = BoundsIn(*viewport(), *c);
  // A content smaller than the viewport counts as the viewport's size, grown around its pivot,
  // so it rests where its pivot puts it instead of jittering between the edges.
  Rect view = viewRect();
  Vec2 pivot = c->pivot();
  for (int axis = 0; axis < 2; ++axis) {
    float size = axis == 0 ? bounds.width : bounds.height;
    float viewSize = axis == 0 ? view.width : view.height;
    if (size >= viewSize) continue;
    // With a content 60 wide in a view of 100, grow is 40: a pivot of 0.5 moves the left edge by
    // 20, and a pivot of 0 adds it all on the right.
    float grow = viewSize - size;
    if (axis == 0) {
      bounds.x -= grow * pivot.x;
      bounds.width = viewSize;
    } else {
      bounds.y -= grow * pivot.y;
      bounds.height = viewSize;
    }
  }
  return bounds;
}

Vec2 ScrollView::ContentPosition() const {
  Node* c = content();
  return c ? viewport()->InverseTransformPoint(c->worldPosition()) : Vec2{};
}

// Takes a position in viewport space. A disabled axis keeps its present value, and nothing is
// written when the position is unchanged.
void ScrollView::SetContentPosition(Vec2 position) {
  Node* c = content();
  if (!c) return;
  Vec2 now = ContentPosition();
  if (!horizontal_) position.x = now.x;
  if (!vertical_) position.y = now.y;
  if (position == now) return;
  c->SetWorldPosition(viewport()->TransformPoint(position));
}

Vec2 ScrollView::ViewPoint(Vec2 canvasPoint) const { return viewport()->InverseTransformPoint(canvasPoint); }

// The correction that closes a gap between content and viewport edges if the content moved by
// `delta`; zero when it still covers the view or movement is unrestricted. As contentRect is at
// least as large as the view, only one side per axis can show a gap. A left edge 30 units inside
// the view gives x = -30.
Vec2 ScrollView::CalculateOffset(Vec2 delta) {
  Vec2 offset;
  if (movementType_ == MovementType::kUnrestricted) return offset;
  Rect content = contentRect(), view = viewRect();
  Vec2 mn = content.min() + delta, mx = content.max() + delta;
  if (horizontal_) {
    if (mn.x > view.x) offset.x = view.x - mn.x;
    else if (mx.x < view.x + view.width) offset.x = view.x + view.width - mx.x;
  }
  if (vertical_) {
    if (mx.y < view.y + view.height) offset.y = view.y + view.height - mx.y;
    else if (mn.y > view.y) offset.y = view.y - mn.y;
  }
  return offset;
}

Vec2 ScrollView::normalizedPosition() {
  Rect content = contentRect(), view = viewRect();
  Vec2 out;
  for (int axis = 0; axis < 2; ++axis) {
    float cMin = Get(content.min(), axis), vMin = Get(view.min(), axis);
    float hidden = Get(content.size(), axis) - Get(view.size(), axis);
    // 0 shows the content's left or bottom end, 1 the right or top. A content 500 wide in a view
    // of 200 hides 300, so with its left edge 150 before the view's the result is 0.5. With
    // nothing hidden it is 0, which avoids dividing by zero.
    Set(out, axis, hidden > 0.001f ? (vMin - cMin) / hidden : 0.0f);
  }
  return out;
}

void ScrollView::SetNormalizedPosition(Vec2 position) {
  SetNormalizedAxis(0, position.x);
  SetNormalizedAxis(1, position.y);
}

void ScrollView::SetNormalizedAxis(int axis, float value) {
  Node* c = content();
  if (!c) return;
  Rect content = contentRect(), view = viewRect();
  float hidden = Get(content.size(), axis) - Get(view.size(), axis);
  // The inverse of normalizedPosition: 0.5 with 300 hidden puts the content's start 150 before the
  // view's.
  float wantedMin = Get(view.min(), axis) - value * hidden;
  float move = wantedMin - Get(content.min(), axis);
  if (std::fabs(move) < 0.001f) return;
  Vec2 p = ContentPosition();
  Set(p, axis, Get(p, axis) + move);
  bool h = horizontal_, v = vertical_;
  horizontal_ = vertical_ = true;  // setting a position works on either axis
  SetContentPosition(p);
  horizontal_ = h;
  vertical_ = v;
  // Otherwise leftover inertia would carry the content away from the requested place.
  Set(velocity_, axis, 0);
}

// Stops content still coasting from an earlier drag.
void ScrollView::OnInitializePotentialDrag(const PointerEventData&) { velocity_ = {}; }

void ScrollView::OnBeginDrag(const PointerEventData& event) {
  // The first pointer to drag owns the scroll; others are ignored until it ends.
  if (dragging_ || !content()) return;
  dragging_ = true;
  dragPointer_ = event.pointerId;
  // From where the pointer went down: the content then stays under the finger, threshold and all.
  pointerStart_ = ViewPoint(event.pressPosition);
  contentStart_ = ContentPosition();
}

void ScrollView::OnDrag(const PointerEventData& event) {
  if (!dragging_ || event.pointerId != dragPointer_) return;
  // Computed from the drag's start instead of step by step, so clamping or resistance on one event
  // does not build up into drift.
  Vec2 position = contentStart_ + (ViewPoint(event.position) - pointerStart_);
  Vec2 offset = CalculateOffset(position - ContentPosition());
  // Brings the content back to the edge; in elastic mode a reduced part of the pull is then
  // restored. Pulled 100 past the left edge of a 200 unit view, the offset is -100 and the content
  // rests about 43 past it.
  position += offset;
  if (movementType_ == MovementType::kElastic) {
    Rect view = viewRect();
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
  }
  SetContentPosition(position);
}

void ScrollView::OnEndDrag(const PointerEventData& event) {
  if (event.pointerId == dragPointer_) {
    dragging_ = false;
    dragPointer_ = -1;
  }
}

void ScrollView::OnScroll(const PointerEventData& event) {
  if (!content()) return;
  // Turning the wheel away from you shows what is above: the content moves down.
  Vec2 delta{event.scrollDelta.x, -event.scrollDelta.y};
  // On a single-axis view the stronger wheel direction drives that axis, so (5, 2) scrolls a
  // vertical view by 5.
  if (vertical_ && !horizontal_) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal_ && !vertical_) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vec2 position = ContentPosition() + delta * scrollSensitivity_;
  // Only clamped movement is corrected here; an elastic view may pass the edge and is sprung back
  // by LateUpdate.
  if (movementType_ == MovementType::kClamped) position += CalculateOffset(position - ContentPosition());
  SetContentPosition(position);
}

void ScrollView::LateUpdate() {
  if (!content()) return;
  float dt = EngineContext::Get().time().unscaledDeltaTime;
  Vec2 offset = CalculateOffset({});
  if (dt > 0 && !dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
    Vec2 position = ContentPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float v = Get(velocity_, axis);
      float p = Get(position, axis);
      // The spring takes over from inertia on an axis that is past its edge and inherits its
      // speed, so a fling slows into the edge and returns.
      if (movementType_ == MovementType::kElastic && Get(offset, axis) != 0) {
        p = SmoothDamp(p, p + Get(offset, axis), v, elasticity_, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia_) {
        // The rate is the share of speed left after one second, whatever the frame rate: a rate of
        // 0.25 leaves half after 0.5 seconds.
        v *= std::pow(decelerationRate_, dt);
        if (std::fabs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
      Set(velocity_, axis, v);
      Set(position, axis, p);
    }
    if (movementType_ == MovementType::kClamped) position += CalculateOffset(position - ContentPosition());
    SetContentPosition(position);
  }
  if (dragging_ && inertia_ && dt > 0) {
    // Must run before previousPosition_ is updated below. Blending evens out jerky pointer motion:
    // at dt 0.02 each frame takes in 20 percent of the newest speed.
    Vec2 now = (ContentPosition() - previousPosition_) / dt;
    velocity_ = Vec2::Lerp(velocity_, now, std::min(1.0f, dt * 10));
  }
  Vec2 position = ContentPosition();
  Rect content = contentRect(), view = viewRect();
  if (!reported_ || position != previousPosition_ || !(content == previousContent_) || !(view == previousView_)) {
    // The first pass only records a baseline. Values are stored before the callback runs, so a
    // move made inside it is noticed and reported next frame.
    bool first = !reported_;
    reported_ = true;
    previousPosition_ = position;
    previousContent_ = content;
    previousView_ = view;
    if (!first) onValueChanged.Invoke(normalizedPosition());
  }
}

void ScrollView::Deserialize(FieldReader& reader) {
  reader.ReadRef("content", contentFromTemplate_);
  reader.ReadRef("viewport", viewportFromTemplate_);
  reader.Read("horizontal", horizontal_);
  reader.Read("vertical", vertical_);
  reader.ReadEnum("movementType", movementType_,
                  {{"elastic", MovementType::kElastic},
                   {"clamped", MovementType::kClamped},
                   {"unrestricted", MovementType::kUnrestricted}});
  reader.Read("elasticity", elasticity_);
  reader.Read("inertia", inertia_);
  reader.Read("decelerationRate", decelerationRate_);
  reader.Read("scrollSensitivity", scrollSensitivity_);
}

void ScrollView::Awake() {
  if (contentFromTemplate_) content_ = Handle<Node>(contentFromTemplate_);
  if (viewportFromTemplate_) viewport_ = Handle<Node>(viewportFromTemplate_);
  // Comes after the viewport is resolved, so the mask lands on the named viewport, or on this node
  // when there is none.
  if (!viewport()->GetComponent<RectMask>()) viewport()->AddComponent<RectMask>();
}

// Drops a drag in progress, so a view disabled under the finger does not stay locked to that
// pointer when enabled again.
void ScrollView::OnDisable() {
  dragging_ = false;
  dragPointer_ = -1;
  velocity_ = {};
}

}  // namespace engine
