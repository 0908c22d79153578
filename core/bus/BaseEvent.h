#pragma once

#include "core/bus/EventPayload.h"
#include "core/bus/EventType.h"

namespace pellumo {

// The record handed to listeners: the event type and its payload (its kind per type is in the
// event table). Records are pooled and payloads are not copied onto the heap (see EventPayload),
// so frequent events make no garbage: listeners must not keep the record after they return (it
// is cleared and reused), but they may keep a copy of the payload.
class BaseEvent {
 public:
  static constexpr size_t poolMaxSize = 500;

  BaseEvent() = default;
  // A payload that is not copied in (see EventPayload) must outlive the record's use.
  BaseEvent(EventType type, const EventPayload& eventObj) : type_(type), eventObj_(eventObj) {}

  EventType Type() const { return type_; }
  const EventPayload& EventObj() const { return eventObj_; }
  // The payload as T, or null when it holds something else (or nothing).
  template <typename T>
  const T* Get() const {
    return eventObj_.Get<T>();
  }

  void Reset(EventType type, const EventPayload& eventObj) {
    type_ = type;
    eventObj_ = eventObj;
  }
  void Clear() { eventObj_ = EventPayload(); }

  // A record from the pool (or a new one when the pool is empty), reset to these values.
  static BaseEvent* GetCache(EventType type, const EventPayload& eventObj);
  // Clears the record and returns it to the pool, unless the pool already holds poolMaxSize.
  static void Cache(BaseEvent* evt);
  static size_t PoolSize();

 private:
  EventType type_ = EventType::SERVER_RETURN;
  EventPayload eventObj_;
};

}  // namespace pellumo
