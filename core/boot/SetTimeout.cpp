/*
 * Implements one-shot and repeating timers as components on Main's node, each keyed by its action.
 * Start and Clear work through shared helpers on one of two static tables, which map an action to
 * a handle on its timer. The timer's Update adds up frame time and runs the action when the delay
 * is reached; a one-shot then removes its table entry and destroys itself, while an interval goes
 * on.
 */
#include "core/boot/SetTimeout.h"

#include <vector>

#include "core/boot/Main.h"
#include "engine/runtime/Engine.h"
#include "engine/base/Handle.h"
#include "engine/scene/Node.h"

namespace pellumo {

namespace {

class TimerComponent : public engine::Component {
 public:
  Action fun;
  float delay = 0;
  float elapsed = 0;
  bool repeat = false;
  // The table that lists this timer, which a one-shot needs to remove its own entry.
  std::vector<std::pair<Action, engine::Handle<TimerComponent>>>* dict = nullptr;

 protected:
  void Update() override;
};

// The live timer of each action, one table per kind (functionDict).
std::vector<std::pair<Action, engine::Handle<TimerComponent>>>& TimeoutDict() {
  static std::vector<std::pair<Action, engine::Handle<TimerComponent>>> dict;
  return dict;
}
std::vector<std::pair<Action, engine::Handle<TimerComponent>>>& IntervalDict() {
  static std::vector<std::pair<Action, engine::Handle<TimerComponent>>> dict;
  return dict;
}

void ClearIn(std::vector<std::pair<Action, engine::Handle<TimerComponent>>>& dict, const Action& action) {
  if (!action) return;
  for (auto it = dict.begin(); it != dict.end(); ++it) {
    if (it->first == action) {
      if (TimerComponent* timer = it->second.Get()) {
        // An empty fun makes Update return at once, so a cleared timer cannot fire even if it is
        // still updated.
        timer->fun = nullptr;
        timer->Destroy();
      }
      // Stopping at the first match is enough, because StartIn clears an action's old entry before
      // adding a new one.
      dict.erase(it);
      return;
    }
  }
}

bool PendingIn(std::vector<std::pair<Action, engine::Handle<TimerComponent>>>& dict, const Action& action) {
  // The tables are static and can outlast the timers on Main's node, so the handle is tested too.
  for (auto& entry : dict)
    if (entry.first == action && entry.second) return true;
  return false;
}

void StartIn(std::vector<std::pair<Action, engine::Handle<TimerComponent>>>& dict, const Action& action, float delay,
             bool isIgnoreTimeScale, bool repeat) {
  // Runs before the checks below, so the old timer is cancelled even when no new one can be made.
  ClearIn(dict, action);
  Main* main = Main::Instance();
  if (!action || !main || !main->node()) return;
  auto* timer = main->node()->AddComponent<TimerComponent>();
  timer->fun = action;
  timer->repeat = repeat;
  timer->dict = &dict;
  // A delay of 2 at time scale 0.5 is stored as 1. The scale is read once here, so later changes
  // to it leave the stored delay as it is.
  if (!isIgnoreTimeScale) delay *= engine::Engine::Get().time().timeScale;
  timer->delay = delay;
  dict.emplace_back(action, engine::Handle<TimerComponent>(timer));
}

void TimerComponent::Update() {
  if (!fun) return;
  elapsed += engine::Engine::Get().time().deltaTime;
  if (elapsed < delay) return;
  Action action = fun;  // keep it alive while it runs: it may clear or re-arm its own timer
  engine::Handle<TimerComponent> self(this);
  if (repeat) {
    // Keeps the overshoot so the rhythm does not drift: with a delay of 1 and 1.3 elapsed, 0.3
    // carries over. The action runs at most once per Update, and a delay of 0 runs it every frame.
    elapsed -= delay;
    if (delay <= 0) elapsed = 0;
    action();
    return;
  }
  // The table entry stays until the action returns, so IsPending asked from inside it is still
  // true unless the action clears itself.
  fun = nullptr;
  action();
  // Clear our own entry, unless the action armed a new timer for itself while it ran.
  for (auto it = dict->begin(); it != dict->end(); ++it) {
    if (it->first == action && it->second == self) {
      dict->erase(it);
      break;
    }
  }
  if (TimerComponent* alive = self.Get()) alive->Destroy();
}

}  // namespace

void SetTimeout::Start(const Action& action, float delay, bool isIgnoreTimeScale) {
  StartIn(TimeoutDict(), action, delay, isIgnoreTimeScale, false);
}
void SetTimeout::Clear(const Action& action) { ClearIn(TimeoutDict(), action); }
bool SetTimeout::IsPending(const Action& action) { return PendingIn(TimeoutDict(), action); }

// Intervals have their own table, so one action can have a timeout and an interval at the same
// time.
void SetInterval::Start(const Action& action, float delay, bool isIgnoreTimeScale) {
  StartIn(IntervalDict(), action, delay, isIgnoreTimeScale, true);
}
void SetInterval::Clear(const Action& action) { ClearIn(IntervalDict(), action); }
bool SetInterval::IsPending(const Action& action) { return PendingIn(IntervalDict(), action); }

}  // namespace pellumo
