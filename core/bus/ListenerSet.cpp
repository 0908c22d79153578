/*
 * Records each subscription as it is made, so that Release can end them all without the owner
 * naming them again.
 */
#include "core/bus/ListenerSet.h"

#include "engine/widgets/Button.h"

namespace pellumo {

void ListenerSet::OnClick(engine::Button* button, std::function<void()> handler) {
  if (button) connections_.emplace_back(button->onClick.Add(std::move(handler)));
}

void ListenerSet::Listen(IEventDispatcher& dispatcher, EventType type, const EventListener& listener) {
  dispatcher.AddEventListener(type, listener);
  listeners_.push_back({&dispatcher, type, listener});
}

void ListenerSet::Release() {
  // Taken out first: a removal may run code that adds to a set again.
  auto listeners = std::move(listeners_);
  listeners_.clear();
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) it->dispatcher->RemoveEventListener(it->type, it->listener);
  // Popped from the back, so the newest signal connection ends first; destroying a vector whole
  // promises no such order.
  auto connections = std::move(connections_);
  connections_.clear();
  while (!connections.empty()) connections.pop_back();
}

}  // namespace pellumo
