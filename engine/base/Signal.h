#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// A list of callbacks, as widgets expose for their events (a button's click, a scroll view's
// position). Add returns an id that Remove takes. Invoke calls the callbacks present when it
// starts, in the order they were added; one removed during the call is skipped, one added during
// the call first runs on the next Invoke. Not thread-safe: main thread only.
template <typename... Args>
class Signal {
 public:
  using Id = uint64_t;
  using Callback = std::function<void(Args...)>;

  Id Add(Callback callback) {
    Id id = nextId_++;
    slots_->push_back({id, std::make_shared<Entry>(Entry{std::move(callback), false})});
    return id;
  }
  void Remove(Id id) {
    for (auto it = slots_->begin(); it != slots_->end(); ++it) {
      if (it->id == id) {
        it->entry->removed = true;  // skipped by a running Invoke, which keeps the entry alive
        slots_->erase(it);
        return;
      }
    }
  }
  void RemoveAll() {
    for (auto& s : *slots_) s.entry->removed = true;
    slots_->clear();
  }
  bool empty() const { return slots_->empty(); }
  size_t size() const { return slots_->size(); }

  void Invoke(Args... args) const {
    // Copy the list so callbacks may add or remove (even themselves) while it runs.
    std::vector<Slot> snapshot = *slots_;
    for (auto& s : snapshot)
      if (!s.entry->removed && s.entry->fn) s.entry->fn(args...);
  }

 private:
  struct Entry {
    Callback fn;
    bool removed;
  };
  struct Slot {
    Id id;
    std::shared_ptr<Entry> entry;
  };
  std::shared_ptr<std::vector<Slot>> slots_ = std::make_shared<std::vector<Slot>>();
  Id nextId_ = 1;
};

}  // namespace engine
