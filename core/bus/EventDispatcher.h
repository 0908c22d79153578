#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/bus/BaseEvent.h"
#include "core/bus/Delegate.h"
#include "core/bus/EventType.h"

namespace pellumo {

// A listener is a delegate taking the event record; two listeners are equal when they name the
// same method of the same object (see Delegate).
using EventListener = Delegate<void(const BaseEvent&)>;

class IEventDispatcher {
 public:
  virtual ~IEventDispatcher() = default;
  virtual void AddEventListener(EventType type, const EventListener& listener) = 0;
  virtual void RemoveEventListener(EventType type, const EventListener& listener) = 0;
  // The payload is the caller's value for the length of the call (see EventPayload).
  virtual void DispatchEvent(EventType type, const EventPayload& eventObj = {}) = 0;
  virtual void DispatchEventInstance(BaseEvent& evt) = 0;
  virtual bool HasEventListener(EventType type) const = 0;
  virtual void RemoveAllEventListender() = 0;
};

// Per event type, an immutable ordered list of listeners: every change builds a new list, so a
// dispatch walks the list that existed when it began. Consequently a listener removed by an
// earlier one of the same dispatch is still called, and one added during a dispatch is first
// called by the next. Registering a listener again moves it to the end (it is never in a list
// twice). Main thread only.
//
// The five dispatchers of the game and what travels on them: GlobalDispatcher (screens and game
// logic), HttpManager (server answers and balance changes), AdMananger (advertising outcomes),
// ModuleManager (panels shown and hidden), GamesManager (NETWORK_ERROR only).
class EventDispatcher : public IEventDispatcher {
 public:
  void AddEventListener(EventType type, const EventListener& listener) override;
  void RemoveEventListener(EventType type, const EventListener& listener) override;
  void DispatchEvent(EventType type, const EventPayload& eventObj = {}) override;
  void DispatchEventInstance(BaseEvent& evt) override;
  bool HasEventListener(EventType type) const override;
  void RemoveAllEventListender() override;
  // Number of listeners of `type` (0 when it has no entry).
  size_t ListenerCount(EventType type) const;

 private:
  using List = std::vector<EventListener>;
  std::array<std::shared_ptr<const List>, kEventTypeCount> eventDictionary_{};
};

// The dispatcher of events between screens and game logic.
class GlobalDispatcher : public EventDispatcher {
 public:
  static GlobalDispatcher& Instance();
};

}  // namespace pellumo
