#include "engine/tween/Tweens.h"

#include <algorithm>
#include <utility>

#include "engine/scene/Node.h"

namespace engine {

Tweens::Tweens(EngineContext& engine) : engine_(engine) {
  hook_ = engine_.loop().Add(FrameStage::kTweens, [this] {
    Update(engine_.time().deltaTime, engine_.time().unscaledDeltaTime);
  });
}

Tweens::~Tweens() { engine_.loop().Remove(hook_); }

Tween Tweens::Add(std::shared_ptr<detail::TweenState> state) {
  Tween handle(state);
  state->indexKey = state->node.Get();
  byNode_[state->indexKey].push_back(state.get());
  active_.push_back(std::move(state));
  return handle;
}

void Tweens::Update(float scaledDt, float unscaledDt) {
  // Index loop over the count at the start: tweens that callbacks create are appended past it
  // (they first advance next frame), and killed tweens are only marked, so nothing shifts.
  const size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    detail::TweenState& s = *active_[i];
    if (s.dead) continue;
    if (!detail::TweenTargetAlive(s)) {
      s.dead = true;
      continue;
    }
    detail::AdvanceTween(s, s.unscaled ? unscaledDt : scaledDt);
  }
  std::erase_if(active_, [this](const auto& s) {
    if (!s->dead) return false;
    Unindex(*s);
    return true;
  });
}

void Tweens::Unindex(const detail::TweenState& s) {
  auto it = byNode_.find(s.indexKey);
  if (it == byNode_.end()) return;
  auto& list = it->second;
  std::erase(list, &s);
  if (list.empty()) byNode_.erase(it);
}

int Tweens::KillAll(const Node* node, bool complete) {
  if (!node) return 0;
  int killed = 0;
  auto it = byNode_.find(node);
  if (it == byNode_.end()) return 0;
  // A copy: completions may start tweens on this node (those are not killed) and so change the
  // index. Entries are dropped only by Update, so the pointers stay valid meanwhile. An entry
  // may be left over from an earlier node at the same address; its handle is null by now.
  std::vector<detail::TweenState*> found = it->second;
  for (detail::TweenState* s : found) {
    if (s->dead || s->node.Get() != node) continue;
    detail::KillTween(*s, complete);
    ++killed;
  }
  return killed;
}

int Tweens::CountOn(const Node* node) const {
  auto it = byNode_.find(node);
  if (!node || it == byNode_.end()) return 0;
  int n = 0;
  for (const detail::TweenState* s : it->second) n += !s->dead && s->node.Get() == node && detail::TweenTargetAlive(*s);
  return n;
}

size_t Tweens::activeCount() const {
  size_t n = 0;
  for (auto& s : active_) n += !s->dead && detail::TweenTargetAlive(*s);
  return n;
}

}  // namespace engine
