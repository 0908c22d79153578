#include "core/BaseEvent.h"

#include <memory>
#include <vector>

namespace pellumo {

namespace {
// Records are owned here for the whole run: pooled ones in `pool`, handed-out ones by callers
// until they come back.
std::vector<BaseEvent*>& Pool() {
  static std::vector<BaseEvent*> pool = [] {
    std::vector<BaseEvent*> p;
    p.reserve(BaseEvent::poolMaxSize);
    return p;
  }();
  return pool;
}
}  // namespace

BaseEvent* BaseEvent::GetCache(EventType type, std::any eventObj) {
  auto& pool = Pool();
  BaseEvent* evt;
  if (pool.empty()) {
    evt = new BaseEvent();
  } else {
    evt = pool.back();
    pool.pop_back();
  }
  evt->Reset(type, std::move(eventObj));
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
  pool.push_back(evt);
}

size_t BaseEvent::PoolSize() { return Pool().size(); }

}  // namespace pellumo
