#pragma once

#include "core/bus/Delegate.h"

namespace pellumo {

// One-shot timer keyed by its action: starting a timeout for an action that has one pending
// replaces it, so the action runs once, at the new time. Delays are seconds of game time, so
// timers stand still while the time scale is 0. Timers are components on Main's node and exist
// only while Main does.
class SetTimeout {
 public:
  static void Start(const Action& action, float delay, bool isIgnoreTimeScale);
  static void Clear(const Action& action);
  static bool IsPending(const Action& action);
};

// Repeating timer keyed by its action: runs it after `delay` and then every `delay` seconds
// until Clear or a new Start with an equal action.
class SetInterval {
 public:
  static void Start(const Action& action, float delay, bool isIgnoreTimeScale);
  static void Clear(const Action& action);
  static bool IsPending(const Action& action);
};

}  // namespace pellumo
