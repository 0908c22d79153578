/*
 * Keeps one shared list of listeners per event type and calls them in order. Adding and removing
 * build another list and swap it into the slot, so a dispatch in progress, which holds its own
 * reference, walks on undisturbed. A slot is either null or a list with at least one entry, and
 * the queries rest on that.
 */
#include "core/bus/EventDispatcher.h"

#include <algorithm>

#include "core/boot/SingletonInstance.h"

namespace pellumo {

void EventDispatcher::AddEventListener(EventType type, const EventListener& listener) {
  if (!listener) return;
  auto& slot = eventDictionary_[static_cast<size_t>(type)];
  auto list = std::make_shared<List>();
  if (slot) {
    list->reserve(slot->size() + 1);
    // Entries equal to the new one are left out of the copy: [A, B] plus A gives [B, A].
    for (const auto& l : *slot)
      if (!(l == listener)) list->push_back(l);
  }
  list->push_back(listener);
  slot = std::move(list);
}

void EventDispatcher::RemoveEventListener(EventType type, const EventListener& listener) {
  auto& slot = eventDictionary_[static_cast<size_t>(type)];
  if (!slot) return;
  auto found = std::find(slot->begin(), slot->end(), listener);
  if (found == slot->end()) return;
  auto list = std::make_shared<List>();
  for (const auto& l : *slot)
    if (!(l == listener)) list->push_back(l);
  // HasEventListener tests only for null, so an emptied list may not stay in the slot.
  if (list->empty()) slot.reset();
  else slot = std::move(list);
}

void EventDispatcher::DispatchEvent(EventType type, const EventPayload& eventObj) {
  // Hold the list for the whole dispatch: listeners may replace the dictionary's entry.
  std::shared_ptr<const List> list = eventDictionary_[static_cast<size_t>(type)];
  if (!list) return;
  // A listener that dispatches again gets another record, since this one goes back to the pool
  // only after the loop.
  BaseEvent* evt = BaseEvent::GetCache(type, eventObj);
  for (const auto& listener : *list) listener(*evt);
  BaseEvent::Cache(evt);
}

void EventDispatcher::DispatchEventInstance(BaseEvent& evt) {
  std::shared_ptr<const List> list = eventDictionary_[static_cast<size_t>(evt.Type())];
  if (!list) return;
  for (const auto& listener : *list) listener(evt);
}

bool EventDispatcher::HasEventListener(EventType type) const {
  return eventDictionary_[static_cast<size_t>(type)] != nullptr;
}

void EventDispatcher::RemoveAllEventListender() {
  for (auto& slot : eventDictionary_) slot.reset();
}

size_t EventDispatcher::ListenerCount(EventType type) const {
  const auto& slot = eventDictionary_[static_cast<size_t>(type)];
  return slot ? slot->size() : 0;
}

GlobalDispatcher& GlobalDispatcher::Instance() { return SingletonInstance<GlobalDispatcher>::Instance(); }

}  // namespace pellumo
