/*
 * Turns enable, disable and destroy requests into lifecycle hooks. The Run functions guard the
 * hooks with flags, so repeated calls are harmless, and Node calls them as its active state
 * changes. Enabling on an inactive node only stores the flag, which RunEnable reads later.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/FieldReader.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!node_ || !node_->activeInHierarchy()) return;
  if (enabled) {
    RunAwake();
    RunEnable();
  } else {
    RunDisable();
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroying_ && node_ && !node_->IsDestroying() && node_->activeInHierarchy();
}

void Component::Destroy() {
  if (destroying_) return;
  destroying_ = true;
  if (node_ && node_->scene()) {
    node_->scene()->QueueDestroy(this);
  }
}

void Component::Deserialize(FieldReader&) {}

void Component::RunAwake() {
  if (awoken_) return;
  awoken_ = true;
  Awake();
}

void Component::RunEnable() {
  if (running_ || !enabled_ || destroyed_ || !node_ || !node_->activeInHierarchy()) return;
  running_ = true;
  OnEnable();
}

void Component::RunDisable() {
  if (!running_) return;
  // Cleared before the hook, so a SetEnabled(false) inside OnDisable cannot run it again.
  running_ = false;
  ++stopCount_;
  OnDisable();
}

void Component::RunDestroy() {
  if (destroyed_) return;
  RunDisable();
  destroyed_ = true;
  // Counted even if the component was not running; destroying a running one therefore adds 2.
  ++stopCount_;
  if (awoken_) OnDestroy();
}

}  // namespace engine
