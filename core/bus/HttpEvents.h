#pragma once

#include "core/bus/EventDispatcher.h"

namespace pellumo {

// The dispatcher on which server answers and balance changes travel. The request pipeline
// (HttpManager, a layer above the core) is that dispatcher and installs itself when it is made;
// core code such as the panel manager listens here without depending on that layer.
EventDispatcher& HttpEvents();
void SetHttpEvents(EventDispatcher* dispatcher);

}  // namespace pellumo
