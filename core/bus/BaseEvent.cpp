#include "core/bus/BaseEvent.h"

#include <memory>
#include <vector>

namespace pellumo {

namespace {
// Pooled records are owned by the pool; a handed-out record belongs to its dispatch until it
// comes back through Cache.
std::vector<std::unique_ptr<BaseEvent>>& Pool() {
  static std::vector<std::unique_ptr<BaseEvent>> pool = [] {
    std::vector<std::unique_ptr<BaseEvent>> p;
    p.reserve(BaseEvent::poolMaxSize);
    return p;
  }();
  return pool;
}
}  // namespace

BaseEvent* BaseEvent::GetCache(EventType type, const EventPayload& eventObj) {
  auto& pool = Pool();
  BaseEvent* evt;
  if (pool.empty()) {
    evt = new BaseEvent();
  } else {
    evt = pool.back().release();
    pool.pop_back();
  }
  evt->Reset(type, eventObj);
  return evt;
}

void BaseEvent::Cache(BaseEvent* evt) {
  if (!evt) return;
  evt->Clear();
  auto& pool = Pool();
  if (pool.size() >= poolMaxSize) {
    delete evt;
    return;
  }
  pool.emplace_back(evt);
}

size_t BaseEvent::PoolSize() { return Pool().size(); }

}  // namespace pellumo
