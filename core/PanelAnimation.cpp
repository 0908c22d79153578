/*
 * Animates panels and toasts by attaching a short-lived component to the node, which writes its
 * scale or local y each frame until the time is up. The public methods choose the range and
 * duration, and Begin replaces a tween already on the node, so at most one drives it.
 */
#include "core/PanelAnimation.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace pellumo {

namespace {

// A one-off animation of a node's scale or local y on game time. (To be replaced by the engine's
// tweens once they land.)
class PanelTween : public engine::Component {
 public:
  enum class What { kScale, kLocalY };
  What what = What::kScale;
  float from = 0, to = 1, seconds = 0.2f, elapsed = 0;
  bool easeOut = false;
  std::function<void()> done;

  void Apply(float t) {
    // The cubic ease-out starts fast and slows down: at t = 0.5 it gives 1 - 0.125 = 0.875 of the
    // way.
    float k = easeOut ? 1 - (1 - t) * (1 - t) * (1 - t) : t;
    float v = from + (to - from) * k;
    if (what == What::kScale) {
      node()->SetLocalScale({v, v});
    } else {
      engine::Vec2 p = node()->localPosition();
      node()->SetLocalPosition({p.x, v});
    }
  }

 protected:
  void Update() override {
    elapsed += engine::Engine::Get().time().deltaTime;
    float t = seconds > 0 ? std::min(1.0f, elapsed / seconds) : 1.0f;
    Apply(t);
    if (t >= 1) {
      // Moved to a local first, so the callback no longer depends on this component once Destroy
      // is called.
      auto callback = std::move(done);
      Destroy();
      if (callback) callback();
    }
  }
};

void Stop(engine::Node* n) {
  for (auto& c : n->components())
    if (auto* t = dynamic_cast<PanelTween*>(c.get())) t->Destroy();
}

PanelTween* Begin(engine::Node* n, PanelTween::What what, float from, float to, float seconds, bool easeOut,
                  std::function<void()> done) {
  // Stop does not call the replaced tween's done callback.
  Stop(n);
  auto* t = n->AddComponent<PanelTween>();
  t->what = what;
  t->from = from;
  t->to = to;
  t->seconds = seconds;
  t->easeOut = easeOut;
  t->done = std::move(done);
  t->Apply(0);
  return t;
}

}  // namespace

void PanelAnimation::PopIn(engine::Node* body) { Begin(body, PanelTween::What::kScale, 0.2f, 1.0f, 0.2f, false, {}); }

void PanelAnimation::PopOut(engine::Node* body, std::function<void()> done) {
  // Starts from the current scale, so closing a panel halfway through PopIn shrinks it from 0.6
  // without a jump.
  Begin(body, PanelTween::What::kScale, body->localScale().x, 0.0f, 0.1f, false, std::move(done));
}

void PanelAnimation::Rise(engine::Node* toast, float height, float seconds, std::function<void()> done) {
  float y = toast->localPosition().y;
  Begin(toast, PanelTween::What::kLocalY, y, y + height, seconds, true, std::move(done));
}

}  // namespace pellumo
