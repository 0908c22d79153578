#include "engine/tween/TweenState.h"

#include <utility>

#include "engine/render/CanvasGroup.h"
#include "engine/render/Graphic.h"
#include "engine/scene/Node.h"

namespace engine::detail {

namespace {

bool UsesComponent(TweenTarget t) {
  return t == TweenTarget::kGraphicColor || t == TweenTarget::kGraphicAlpha || t == TweenTarget::kGroupAlpha;
}

Vec2 ReadVec2(const Node& n, TweenTarget t) {
  switch (t) {
    case TweenTarget::kAnchoredPosition: return n.anchoredPosition();
    case TweenTarget::kLocalPosition: return n.localPosition();
    case TweenTarget::kWorldPosition: return n.worldPosition();
    case TweenTarget::kLocalScale: return n.localScale();
    case TweenTarget::kSizeDelta: return n.sizeDelta();
    case TweenTarget::kSize: return n.size();
    default: return {};
  }
}

void WriteVec2(Node& n, TweenTarget t, Vec2 v) {
  switch (t) {
    case TweenTarget::kAnchoredPosition: n.SetAnchoredPosition(v); break;
    case TweenTarget::kLocalPosition: n.SetLocalPosition(v); break;
    case TweenTarget::kWorldPosition: n.SetWorldPosition(v); break;
    case TweenTarget::kLocalScale: n.SetLocalScale(v); break;
    case TweenTarget::kSizeDelta: n.SetSizeDelta(v); break;
    case TweenTarget::kSize: n.SetSize(v); break;
    default: break;
  }
}

// Reads the target's current value into `out`; false when the target is gone.
bool Read(const TweenState& s, float out[4]) {
  Node* n = s.node.Get();
  if (!n) return false;
  switch (s.target) {
    case TweenTarget::kLocalRotation: out[0] = n->localRotation(); return true;
    case TweenTarget::kGraphicColor:
    case TweenTarget::kGraphicAlpha: {
      auto* g = static_cast<Graphic*>(s.component.Get());
      if (!g) return false;
      Colorf c = g->color();
      out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
      if (s.target == TweenTarget::kGraphicAlpha) out[0] = c.a;
      return true;
    }
    case TweenTarget::kGroupAlpha: {
      auto* g = static_cast<CanvasGroup*>(s.component.Get());
      if (!g) return false;
      out[0] = g->alpha();
      return true;
    }
    case TweenTarget::kValue: return true;  // value tweens are given their start
    default: {
      Vec2 v = ReadVec2(*n, s.target);
      out[0] = v.x, out[1] = v.y;
      return true;
    }
  }
}

// Sets the target to `v`; false when the target is gone. Two-axis targets keep the axes the
// tween does not drive, so a tween of x and another of y can run side by side.
bool Write(TweenState& s, const float v[4]) {
  Node* n = s.node.Get();
  if (!n) return false;
  switch (s.target) {
    case TweenTarget::kLocalRotation: n->SetLocalRotation(v[0]); return true;
    case TweenTarget::kGraphicColor: {
      auto* g = static_cast<Graphic*>(s.component.Get());
      if (!g) return false;
      g->SetColor({v[0], v[1], v[2], v[3]});
      return true;
    }
    case TweenTarget::kGraphicAlpha: {
      auto* g = static_cast<Graphic*>(s.component.Get());
      if (!g) return false;
      g->SetAlpha(v[0]);
      return true;
    }
    case TweenTarget::kGroupAlpha: {
      auto* g = static_cast<CanvasGroup*>(s.component.Get());
      if (!g) return false;
      g->SetAlpha(v[0]);
      return true;
    }
    case TweenTarget::kValue:
      if (s.setter) s.setter(v[0]);
      return true;
    default: {
      Vec2 current = ReadVec2(*n, s.target);
      if (s.axes & kAxisX) current.x = v[0];
      if (s.axes & kAxisY) current.y = v[1];
      WriteVec2(*n, s.target, current);
      return true;
    }
  }
}

// Sets the value at `t` (0..1) of loop number `loop` (counted from 0).
bool ApplyAt(TweenState& s, int loop, float t) {
  bool forward = s.loopType != LoopType::kYoyo || loop % 2 == 0;
  float e = ApplyEase(s.ease, forward ? t : 1 - t);
  float v[4];
  for (int i = 0; i < 4; ++i) v[i] = s.from[i] + (s.to[i] - s.from[i]) * e;
  return Write(s, v);
}

bool Start(TweenState& s) {
  if (s.started) return true;
  if (s.target != TweenTarget::kValue && !Read(s, s.from)) return false;
  s.started = true;
  return true;
}

void RunCompletion(TweenState& s) {
  // Moved out first: the callback may drop the last reference to anything it captured, and a
  // tween must never run its completion twice.
  if (auto done = std::move(s.onComplete)) done();
}

}  // namespace

bool TweenTargetAlive(const TweenState& s) {
  if (!s.node) return false;
  return !UsesComponent(s.target) || s.component;
}

void AdvanceTween(TweenState& s, float dt) {
  if (s.dead) return;
  if (s.delayLeft > 0) {
    s.delayLeft -= dt;
    if (s.delayLeft > 0) return;
    dt = -s.delayLeft;  // the rest of the frame goes into the tween
    s.delayLeft = 0;
  }
  if (!Start(s)) {
    s.dead = true;
    return;
  }
  s.elapsed += dt;
  bool ended = false;
  bool ok = false;
  for (;;) {
    if (s.duration > 0 && s.elapsed < s.duration) {
      ok = ApplyAt(s, s.loopsDone, s.elapsed / s.duration);
      break;
    }
    int loop = s.loopsDone++;
    if ((s.loops >= 0 && s.loopsDone >= s.loops) || s.duration <= 0) {
      // The last loop, or a loop of no length (which would otherwise spin here for ever): end
      // on this loop's final value; an endless tween of no length goes on next frame.
      ok = ApplyAt(s, loop, 1);
      ended = s.loops >= 0 && s.loopsDone >= s.loops;
      s.elapsed = 0;
      break;
    }
    s.elapsed -= s.duration;
  }
  if (!ok) {
    s.dead = true;
    return;
  }
  if (s.onUpdate) {
    auto update = s.onUpdate;  // the callback may replace it
    update();
    if (s.dead) return;  // killed from its own update: no completion
  }
  if (ended) {
    s.dead = true;
    RunCompletion(s);
  }
}

void KillTween(TweenState& s, bool complete) {
  if (s.dead) return;
  s.dead = true;
  if (!complete || !TweenTargetAlive(s) || !Start(s)) return;
  // The final value: the end of the last loop, or of the loop under way when endless.
  int last = s.loops >= 0 ? s.loops - 1 : s.loopsDone;
  if (!ApplyAt(s, last, 1)) return;
  RunCompletion(s);
}

}  // namespace engine::detail
