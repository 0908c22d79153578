#pragma once

#include <memory>

namespace engine {

// Shared record of whether a tracked object still exists. The object clears `target` in its
// destructor; handles keep the record alive and read it.
struct Liveness {
  void* target = nullptr;
};

// Base of objects that can be referred to by Handle<T>: nodes and components. Work that outlives
// a frame (tweens, routines, timers, network callbacks) holds a handle, never a raw pointer, so a
// destroyed object's work finds null instead of freed memory.
class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() {
    if (liveness_) liveness_->target = nullptr;
  }

  // The liveness record, created on first request (most objects are never referred to this way).
  const std::shared_ptr<Liveness>& liveness() const {
    if (!liveness_) {
      liveness_ = std::make_shared<Liveness>();
      liveness_->target = const_cast<Tracked*>(this);
    }
    return liveness_;
  }

 private:
  mutable std::shared_ptr<Liveness> liveness_;
};

// A non-owning reference that turns null when its object is destroyed.
template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(const T* object) {  // NOLINT: implicit, so raw pointers convert at the call site
    if (object) record_ = static_cast<const Tracked*>(object)->liveness();
  }

  T* Get() const {
    if (!record_ || !record_->target) return nullptr;
    return static_cast<T*>(static_cast<Tracked*>(record_->target));
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsSet() const { return record_ != nullptr; }
  // True when this handle was set to an object that has since been destroyed.
  bool Expired() const { return record_ && !record_->target; }
  void Reset() { record_.reset(); }
  bool operator==(const Handle& o) const { return record_ == o.record_; }

 private:
  std::shared_ptr<Liveness> record_;
};

}  // namespace engine
