/*
 * Forwards each call on a handle to the tween's shared state, which the handle holds weakly. Every
 * method locks that state first, so an empty or outlived handle does nothing and reports inactive
 * with 0 loops. Setters return the handle itself for chaining.
 */
#include "engine/tween/Tween.h"

#include <utility>

namespace engine {

Tween& Tween::SetEase(Ease ease) {
  if (auto s = state_.lock()) s->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  // Ignored once the start value has been read; a negative delay counts as none.
  if (auto s = state_.lock(); s && !s->started) s->delayLeft = seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  if (auto s = state_.lock()) {
    // Any negative count means endless, and 0 plays once.
    s->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
    s->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (auto s = state_.lock()) s->unscaled = unscaled;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto s = state_.lock()) s->onComplete = std::move(callback);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (auto s = state_.lock()) s->onUpdate = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) const {
  if (auto s = state_.lock()) detail::KillTween(*s, complete);
}

bool Tween::IsActive() const {
  auto s = state_.lock();
  // Checks the target too, since a destroyed node sets `dead` only at the tween's next update.
  return s && !s->dead && detail::TweenTargetAlive(*s);
}

int Tween::CompletedLoops() const {
  auto s = state_.lock();
  return s ? s->loopsDone : 0;
}

}  // namespace engine
