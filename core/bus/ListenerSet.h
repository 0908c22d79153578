#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "core/bus/EventDispatcher.h"
#include "engine/base/Connection.h"
#include "engine/base/Signal.h"

namespace engine {
class Button;
}

namespace pellumo {

// Subscriptions that end together: callbacks on engine signals (a button's click) and listeners
// on the event bus. Every panel has one (AppModule::listeners) that is released when the panel
// hides, so what a panel adds while it shows needs no mirrored removal; a widget keeps one for
// while it is enabled. Released (in reverse order of adding) also when the set goes.
//
// Bus listeners keep the dispatcher's rules: adding a listener that is registered already moves
// it to the end. A set must not outlive the dispatchers it listens on: a single instance that
// keeps one makes those dispatchers before itself (single instances go newest first). Main
// thread only.
class ListenerSet {
 public:
  ListenerSet() = default;
  ListenerSet(const ListenerSet&) = delete;
  ListenerSet& operator=(const ListenerSet&) = delete;
  ~ListenerSet() { Release(); }

  // `handler` runs on every click of `button` until Release; nothing for a null button (a
  // template without the part, which the panel has reported already).
  void OnClick(engine::Button* button, std::function<void()> handler);
  // `callback` runs whenever `signal` fires, until Release.
  template <typename... Args, typename F>
  void Connect(engine::Signal<Args...>& signal, F&& callback) {
    connections_.emplace_back(signal.Add(std::forward<F>(callback)));
  }
  // `listener` is registered for `type` on `dispatcher` until Release.
  void Listen(IEventDispatcher& dispatcher, EventType type, const EventListener& listener);

  void Release();
  bool empty() const { return connections_.empty() && listeners_.empty(); }

 private:
  struct Registration {
    IEventDispatcher* dispatcher;
    EventType type;
    EventListener listener;
  };
  std::vector<engine::ScopedConnection> connections_;
  std::vector<Registration> listeners_;
};

}  // namespace pellumo
