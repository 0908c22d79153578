#pragma once

#include <any>
#include <deque>

#include "core/bus/EventType.h"

namespace pellumo {

// The record handed to listeners: the event type and its payload (its kind per type is in the
// event table). Records are pooled so frequent events make no garbage: listeners must not keep
// the record after they return (it is cleared and reused), but they may keep the payload.
class BaseEvent {
 public:
  static constexpr size_t poolMaxSize = 500;

  BaseEvent() = default;
  BaseEvent(EventType type, std::any eventObj) : type_(type), eventObj_(std::move(eventObj)) {}

  EventType Type() const { return type_; }
  const std::any& EventObj() const { return eventObj_; }
  // The payload as T, or null when it holds something else (or nothing).
  template <typename T>
  const T* Get() const {
    return std::any_cast<T>(&eventObj_);
  }

  void Reset(EventType type, std::any eventObj) {
    type_ = type;
    eventObj_ = std::move(eventObj);
  }
  void Clear() { eventObj_.reset(); }

  // A record from the pool (or a new one when the pool is empty), reset to these values.
  static BaseEvent* GetCache(EventType type, std::any eventObj);
  // Clears the record and returns it to the pool, unless the pool already holds poolMaxSize.
  static void Cache(BaseEvent* evt);
  static size_t PoolSize();

 private:
  EventType type_ = EventType::SERVER_RETURN;
  std::any eventObj_;
};

}  // namespace pellumo
