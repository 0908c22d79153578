#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/Connection.h"

namespace engine {

// A list of callbacks, as widgets expose for their events (a button's click, a scroll view's
// position). Add returns the callback's Connection: keep it in a ScopedConnection (or a set of
// them) to end the callback with its owner, or drop it to keep the callback for the signal's
// life. Invoke calls the callbacks present when it starts, in the order they were added; one
// disconnected during the call is skipped, one added during the call first runs on the next
// Invoke. Not thread-safe: main thread only.
template <typename... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;

  Connection Add(Callback callback) {
    Purge();
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(callback);
    slots_.push_back(entry);
    return Connection(entry);
  }
  void RemoveAll() {
    for (auto& s : slots_) s->disconnected = true;
    slots_.clear();
  }
  bool empty() const { return size() == 0; }
  size_t size() const {
    return static_cast<size_t>(std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return !s->disconnected; }));
  }

  void Invoke(Args... args) const {
    Purge();
    // A copy of the list, so callbacks may add or disconnect (even themselves) while it runs.
    std::vector<std::shared_ptr<Entry>> snapshot = slots_;
    for (auto& s : snapshot)
      if (!s->disconnected && s->fn) s->fn(args...);
  }

 private:
  struct Entry : detail::SignalLink {
    Callback fn;
  };
  void Purge() const {
    std::erase_if(slots_, [](const auto& s) { return s->disconnected; });
  }

  mutable std::vector<std::shared_ptr<Entry>> slots_;  // purged of disconnected callbacks as it goes
};

}  // namespace engine
