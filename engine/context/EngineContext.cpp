/*
 * Holds the process-wide pointer to the running engine and tears down its systems; MakeCurrent
 * must come before Get, which dereferences that pointer.
 */
#include "engine/context/EngineContext.h"

#include <cassert>

namespace engine {

namespace {
EngineContext* g_current = nullptr;
}

EngineContext& EngineContext::Get() {
  assert(g_current && "EngineContext::Get: no engine exists; create one with Engine::Create");
  return *g_current;
}

EngineContext* EngineContext::TryGet() { return g_current; }

void EngineContext::MakeCurrent() {
  assert(!g_current && "Engine::Create: an engine already exists; destroy it first");
  g_current = this;
}

void EngineContext::DestroySystems() {
  // A system requested inside another's constructor is recorded first, so it outlives the one that
  // asked for it.
  for (auto it = systemOrder_.rbegin(); it != systemOrder_.rend(); ++it) systems_.erase(*it);
  systemOrder_.clear();
}

EngineContext::~EngineContext() {
  DestroySystems();
  if (g_current == this) g_current = nullptr;
}

}  // namespace engine
