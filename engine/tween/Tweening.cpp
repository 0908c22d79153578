/*
 * Builds the state of a new tween and hands it to the engine's Tweens system, which returns the
 * handle. The public functions differ only in the target, axes and end value they pass down
 * through Vec or Start to Make and then Launch. Value stops between Make and Launch to fill in its
 * start and setter. Other start values are left for the tween to read when it begins. KillAll and
 * IsTweening ask the same system, but accept that there may be none.
 */
#include "engine/tween/Tweening.h"

#include <cassert>
#include <memory>
#include <utility>

#include "engine/context/EngineContext.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Graphic.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweens.h"

namespace engine::tween {

namespace {

using detail::kAxisX;
using detail::kAxisY;
using detail::TweenState;
using detail::TweenTarget;

// Packs any end value into four floats: x and y, a single number in the first, or r, g, b, a. A
// duration of 0 or less becomes 0, and such a tween finishes one loop at each update instead of
// dividing by zero. Where asserts are compiled out, a null node yields null, which callers must
// pass on or check.
std::shared_ptr<TweenState> Make(Node* node, Component* component, TweenTarget target, uint8_t axes, Colorf to,
                                 float duration) {
  assert(node && "tween: the target node is null (was it found by path? is the component attached?)");
  if (!node) return nullptr;
  auto s = std::make_shared<TweenState>();
  s->target = target;
  s->axes = axes;
  s->node = node;
  s->component = component;
  s->to[0] = to.r, s->to[1] = to.g, s->to[2] = to.b, s->to[3] = to.a;
  s->duration = duration > 0 ? duration : 0;
  return s;
}

// A null state becomes an empty handle, so chained settings on it do nothing. Unlike KillAll, this
// has no branch for a missing engine, so one must exist before a tween is made.
Tween Launch(std::shared_ptr<TweenState> s) {
  if (!s) return {};
  return EngineContext::Get().System<Tweens>().Add(std::move(s));
}

Tween Start(Node* node, Component* component, TweenTarget target, uint8_t axes, Colorf to, float duration) {
  return Launch(Make(node, component, target, axes, to, duration));
}

// The 0 that one-axis callers pass for the other axis never reaches the node, because the mask
// keeps that axis at its current value. MoveX to 100 on a node at (20, 50) ends at (100, 50) if
// nothing else moves it.
Tween Vec(Node* node, TweenTarget target, uint8_t axes, Vec2 to, float duration) {
  return Start(node, nullptr, target, axes, {to.x, to.y, 0, 0}, duration);
}

}  // namespace

Tween Move(Node* node, Vec2 to, float d) { return Vec(node, TweenTarget::kAnchoredPosition, kAxisX | kAxisY, to, d); }
Tween MoveX(Node* node, float x, float d) { return Vec(node, TweenTarget::kAnchoredPosition, kAxisX, {x, 0}, d); }
Tween MoveY(Node* node, float y, float d) { return Vec(node, TweenTarget::kAnchoredPosition, kAxisY, {0, y}, d); }
Tween LocalMove(Node* node, Vec2 to, float d) { return Vec(node, TweenTarget::kLocalPosition, kAxisX | kAxisY, to, d); }
Tween LocalMoveX(Node* node, float x, float d) { return Vec(node, TweenTarget::kLocalPosition, kAxisX, {x, 0}, d); }
Tween LocalMoveY(Node* node, float y, float d) { return Vec(node, TweenTarget::kLocalPosition, kAxisY, {0, y}, d); }
Tween WorldMove(Node* node, Vec2 to, float d) { return Vec(node, TweenTarget::kWorldPosition, kAxisX | kAxisY, to, d); }
Tween WorldMoveX(Node* node, float x, float d) { return Vec(node, TweenTarget::kWorldPosition, kAxisX, {x, 0}, d); }
Tween WorldMoveY(Node* node, float y, float d) { return Vec(node, TweenTarget::kWorldPosition, kAxisY, {0, y}, d); }

Tween Scale(Node* node, Vec2 to, float d) { return Vec(node, TweenTarget::kLocalScale, kAxisX | kAxisY, to, d); }
Tween Scale(Node* node, float to, float d) { return Scale(node, Vec2{to, to}, d); }
// Going from 350 to 10 turns back through 340 degrees, not on through 20.
Tween Rotate(Node* node, float degrees, float d) {
  return Start(node, nullptr, TweenTarget::kLocalRotation, kAxisX, {degrees, 0, 0, 0}, d);
}

Tween Size(Node* node, Vec2 to, float d) { return Vec(node, TweenTarget::kSize, kAxisX | kAxisY, to, d); }
Tween Width(Node* node, float w, float d) { return Vec(node, TweenTarget::kSize, kAxisX, {w, 0}, d); }
Tween Height(Node* node, float h, float d) { return Vec(node, TweenTarget::kSize, kAxisY, {0, h}, d); }
Tween SizeDelta(Node* node, Vec2 to, float d) { return Vec(node, TweenTarget::kSizeDelta, kAxisX | kAxisY, to, d); }

Tween Fade(Graphic* graphic, float alpha, float d) {
  assert(graphic && "tween::Fade: the graphic is null");
  // Must come before graphic->node() below, as Make checks only the node.
  if (!graphic) return {};
  return Start(graphic->node(), graphic, TweenTarget::kGraphicAlpha, kAxisX, {alpha, 0, 0, 0}, d);
}

Tween Fade(CanvasGroup* group, float alpha, float d) {
  assert(group && "tween::Fade: the transparency group is null");
  if (!group) return {};
  return Start(group->node(), group, TweenTarget::kGroupAlpha, kAxisX, {alpha, 0, 0, 0}, d);
}

// The axis mask has no effect here: all four channels are written each frame. That includes alpha,
// so a Fade on the same graphic competes with this tween.
Tween Color(Graphic* graphic, Colorf to, float d) {
  assert(graphic && "tween::Color: the graphic is null");
  if (!graphic) return {};
  return Start(graphic->node(), graphic, TweenTarget::kGraphicColor, kAxisX, to, d);
}

// The start is given, not read, so it has to be stored before Launch. The setter first runs at the
// tween's first update after any delay, not inside this call.
Tween Value(Node* owner, float from, float to, float d, std::function<void(float)> setter) {
  auto s = Make(owner, nullptr, TweenTarget::kValue, kAxisX, {to, 0, 0, 0}, d);
  if (!s) return {};
  s->from[0] = from;
  s->setter = std::move(setter);
  return Launch(std::move(s));
}

// Without an engine or a Tweens system there is nothing to kill and the result is 0, so this
// lookup never requires either to exist.
int KillAll(Node* node, bool complete) {
  EngineContext* e = EngineContext::TryGet();
  Tweens* tweens = e ? e->FindSystem<Tweens>() : nullptr;
  return tweens ? tweens->KillAll(node, complete) : 0;
}

bool IsTweening(const Node* node) {
  EngineContext* e = EngineContext::TryGet();
  Tweens* tweens = e ? e->FindSystem<Tweens>() : nullptr;
  return tweens && tweens->CountOn(node) > 0;
}

}  // namespace engine::tween
