#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/context/EngineContext.h"
#include "engine/tween/Tween.h"

namespace engine {

class Node;

// The engine's tween runner: advances every tween once per frame at FrameStage::kTweens, in
// the order the tweens were created, by the frame's scaled delta (or the unscaled one for
// tweens that ask). A tween created before that stage in a frame advances in the same frame; one
// created during it (from a callback) first advances in the next frame. A tween whose node or
// component is destroyed is dropped without touching it and without callbacks.
//
// Game code does not call this class directly: it uses the functions of Tweening.h, which
// reach it through EngineContext::System<Tweens>().
class Tweens : public EngineSystem {
 public:
  explicit Tweens(EngineContext& engine);
  ~Tweens() override;

  Tween Add(std::shared_ptr<detail::TweenState> state);
  // Kills every tween whose target is `node` (components on it and value tweens it owns
  // included, its children not); returns how many.
  int KillAll(const Node* node, bool complete);
  // Tweens on `node` that are still running or waiting.
  int CountOn(const Node* node) const;
  // Tweens running or waiting for their delay.
  size_t activeCount() const;

 private:
  void Update(float scaledDt, float unscaledDt);
  void Unindex(const detail::TweenState& s);

  EngineContext& engine_;
  FrameLoop::HookId hook_;
  std::vector<std::shared_ptr<detail::TweenState>> active_;  // in creation order
  // The tweens of each node, for KillAll: entries come and go with active_'s.
  std::unordered_map<const Node*, std::vector<detail::TweenState*>> byNode_;
};

}  // namespace engine
