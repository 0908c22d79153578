/*
 * Translates each awaitable into a RoutineWait and hands it to the scheduler through
 * SuspendRoutine. Deadlines are fixed at suspension, while frame numbers are filled in later by
 * the scheduler.
 */
#include "engine/routine/Wait.h"

#include "engine/context/EngineContext.h"

namespace engine {

namespace {
using Kind = detail::RoutineWait::Kind;

void SuspendFor(Routine::CoHandle h, Kind kind, double until = 0) {
  detail::RoutineWait w;
  w.kind = kind;
  w.until = until;
  detail::SuspendRoutine(h, std::move(w));
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::CoHandle h) const {
  // Awaited at clock 12 with 0.5 seconds, the deadline is 12.5; computing it here lets one kept
  // value serve many waits.
  SuspendFor(h, Kind::kGameTime, EngineContext::Get().time().time + seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::CoHandle h) const {
  SuspendFor(h, Kind::kRealTime, EngineContext::Get().time().unscaledTime + seconds);
}

void WaitForEndOfFrame::await_suspend(Routine::CoHandle h) const { SuspendFor(h, Kind::kEndOfFrame); }

void NextFrame::await_suspend(Routine::CoHandle h) const { SuspendFor(h, Kind::kNextFrame); }

void WaitUntil::await_suspend(Routine::CoHandle h) const {
  detail::RoutineWait w;
  w.kind = Kind::kCondition;
  // Copied, not moved, so the awaitable keeps its condition for another co_await.
  w.condition = condition_;
  w.conditionWanted = true;
  detail::SuspendRoutine(h, std::move(w));
}

void WaitWhile::await_suspend(Routine::CoHandle h) const {
  detail::RoutineWait w;
  w.kind = Kind::kCondition;
  w.condition = condition_;
  w.conditionWanted = false;
  detail::SuspendRoutine(h, std::move(w));
}

}  // namespace engine
