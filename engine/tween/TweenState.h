#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/Handle.h"
#include "engine/tween/Ease.h"

namespace engine {

class Node;
class Component;

// How a tween with several loops goes on after each loop: from its start again, or back and
// forth (every second loop plays the first one backwards, so an out curve returns as an in curve).
enum class LoopType { kRestart, kYoyo };

namespace detail {

// What a tween drives. Two-axis targets use `axes` to drive only x or only y.
enum class TweenTarget : uint8_t {
  kAnchoredPosition,
  kLocalPosition,
  kWorldPosition,
  kLocalScale,
  kLocalRotation,  // degrees, interpolated as a plain number (no shortest way round)
  kSizeDelta,
  kSize,           // the rect's size whatever the anchors
  kGraphicColor,   // r, g, b, a
  kGraphicAlpha,
  kGroupAlpha,     // a CanvasGroup's alpha
  kValue,          // a float handed to `setter`
};

inline constexpr uint8_t kAxisX = 1;
inline constexpr uint8_t kAxisY = 2;

// One tween, shared by the Tweens system (which owns it while it runs) and the Tween handles
// given out for it (which only observe it). Engine-internal: game code uses Tween.
struct TweenState {
  TweenTarget target = TweenTarget::kValue;
  uint8_t axes = kAxisX | kAxisY;
  Handle<Node> node;            // the target node, or the owner of a value tween
  Handle<Component> component;  // the Graphic or CanvasGroup, for colour and alpha targets
  float from[4] = {};
  float to[4] = {};
  bool started = false;  // `from` is read from the target when the tween starts (after its delay)

  float duration = 0;  // seconds per loop
  float delayLeft = 0;
  float elapsed = 0;  // seconds into the current loop
  int loops = 1;      // total number of loops; -1 loops until killed
  int loopsDone = 0;
  LoopType loopType = LoopType::kRestart;
  Ease ease = Ease::kOutQuad;
  bool unscaled = false;
  bool dead = false;  // finished, killed or its target died; never updated again
  const Node* indexKey = nullptr;  // the node it was filed under by Tweens (never dereferenced)

  std::function<void()> onComplete;
  std::function<void()> onUpdate;
  std::function<void(float)> setter;
};

// True while the tween's node (and component, if it has one) still exist.
bool TweenTargetAlive(const TweenState& s);
// Advances a running tween by `dt` seconds of its clock: delay, value, loops, callbacks.
void AdvanceTween(TweenState& s, float dt);
// Stops the tween; with `complete`, first sets its final value and runs its completion.
void KillTween(TweenState& s, bool complete);

}  // namespace detail
}  // namespace engine
