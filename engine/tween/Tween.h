#pragma once

#include <functional>
#include <memory>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenState.h"

namespace engine {

// A handle to one tween, returned by the functions of engine/tween/Tweening.h. Copies refer to
// the same tween; a handle outlives its tween safely (it then reports inactive and ignores
// every call). Settings take effect from the tween's first update, so set them in the
// statement that creates it:
//
//   tween::Scale(panel, {1, 1}, 0.2f).SetEase(Ease::kLinear).OnComplete([this] { Ready(); });
class Tween {
 public:
  Tween() = default;
  explicit Tween(const std::shared_ptr<detail::TweenState>& state) : state_(state) {}

  // The curve; the default is Ease::kOutQuad.
  Tween& SetEase(Ease ease);
  // Seconds to wait before starting; the start value is read when the wait ends.
  Tween& SetDelay(float seconds);
  // Plays `count` loops in all (1 = once, the default; -1 = until killed). The delay comes
  // once, before the first loop.
  Tween& SetLoops(int count, LoopType type = LoopType::kRestart);
  // Runs on real time, so the tween moves also while the time scale is 0. Default: game time.
  Tween& SetUnscaled(bool unscaled = true);
  // Runs once when the last loop ends, after the final value is set (not when the tween is
  // killed without completing, nor when its node is destroyed).
  Tween& OnComplete(std::function<void()> callback);
  // Runs every frame in which the tween set a value, after setting it.
  Tween& OnUpdate(std::function<void()> callback);

  // Stops the tween where it is. With `complete`, it first jumps to its final value (for an
  // endless tween, the end of the loop under way) and runs its completion. Safe from inside
  // any callback, also the tween's own.
  void Kill(bool complete = false) const;
  void Complete() const { Kill(true); }

  // True from creation until the tween ends, is killed, or its target is destroyed.
  bool IsActive() const;
  // Loops finished so far.
  int CompletedLoops() const;

 private:
  std::weak_ptr<detail::TweenState> state_;
};

}  // namespace engine
