#include "engine/context/FrameLoop.h"

#include <algorithm>

namespace engine {

FrameLoop::HookId FrameLoop::Add(FrameStage stage, std::function<void()> hook) {
  HookId id = nextId_++;
  hooks_[static_cast<int>(stage)].push_back({id, std::move(hook)});
  return id;
}

void FrameLoop::Remove(HookId id) {
  for (int s = 0; s < static_cast<int>(FrameStage::kCount); ++s) {
    auto& list = hooks_[s];
    for (auto& h : list) {
      if (h.id == id) h.removed = true;
    }
    if (!running_[s]) list.erase(std::remove_if(list.begin(), list.end(), [](auto& h) { return h.removed; }), list.end());
  }
}

void FrameLoop::Run(FrameStage stage) {
  int s = static_cast<int>(stage);
  auto& list = hooks_[s];
  running_[s] = true;
  size_t count = list.size();  // hooks added during the run wait for the next frame
  for (size_t i = 0; i < count; ++i) {
    if (list[i].removed) continue;
    auto fn = list[i].fn;  // the list may grow (and move) while the hook runs
    fn();
  }
  running_[s] = false;
  list.erase(std::remove_if(list.begin(), list.end(), [](auto& h) { return h.removed; }), list.end());
}

}  // namespace engine
