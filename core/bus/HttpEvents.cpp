#include "core/bus/HttpEvents.h"

namespace pellumo {

namespace {
EventDispatcher*& Installed() {
  static EventDispatcher* installed = nullptr;
  return installed;
}
}  // namespace

EventDispatcher& HttpEvents() {
  // Until the pipeline installs itself (core-only tests), a dispatcher of our own stands in.
  static EventDispatcher standIn;
  return Installed() ? *Installed() : standIn;
}

void SetHttpEvents(EventDispatcher* dispatcher) { Installed() = dispatcher; }

}  // namespace pellumo
