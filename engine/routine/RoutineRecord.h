#pragma once

#include <coroutine>
#include <cstdint>

#include "engine/base/Handle.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace engine {

class Routines;

namespace detail {

// One started routine, owned by the Routines system: the outermost coroutine, the innermost
// one that is suspended (nested routines run inside their parent's record), what it waits for,
// and the component it is bound to. Engine-internal.
struct RoutineRecord {
  Routines* system = nullptr;
  Routine::CoHandle top;
  std::coroutine_handle<> resumeAt;
  RoutineWait wait;
  Handle<Component> owner;
  uint32_t ownerStops = 0;  // the owner's stopCount() at the start
  bool bound = false;
  bool executing = false;  // inside resume(): a stop waits until it suspends
  bool stopRequested = false;
  bool finished = false;  // ended, stopped or its owner stopped; the coroutine is destroyed

  // True once the bound component was disabled, deactivated or destroyed since the start; a
  // destruction counts from the request (Destroy() takes effect at the end of the frame).
  bool OwnerStopped() const {
    if (!bound) return false;
    const Component* c = owner.Get();
    return !c || c->stopCount() != ownerStops || c->IsDestroying() || (c->node() && c->node()->IsDestroying());
  }
};

}  // namespace detail
}  // namespace engine
