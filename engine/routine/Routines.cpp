/*
 * Schedules coroutines by polling: two frame-loop hooks walk the records, test each wait and
 * resume what is due. Start runs a coroutine to its first suspension; its awaitable calls back
 * through SuspendRoutine into Suspend, which stores the innermost handle and the wait that a later
 * pass tests with Due. Ending, stopping and failing meet in Finish, which destroys the coroutine
 * but leaves the record in the list until a stage has completed its pass.
 */
#include "engine/routine/Routines.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "engine/routine/RoutineRecord.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
// Clocks are sums of float frame times; a wait that ends "exactly" on a frame must not slip to
// the next one because of rounding.
constexpr double kClockTolerance = 1e-5;
}  // namespace

Routines::Routines(EngineContext& engine) : engine_(engine) {
  routineHook_ = engine_.loop().Add(FrameStage::kRoutines, [this] { RunStage(false); });
  endOfFrameHook_ = engine_.loop().Add(FrameStage::kEndOfFrame, [this] { RunStage(true); });
}

Routines::~Routines() {
  // Set before any coroutine is destroyed: a routine started by a local's destructor is then
  // refused in Start, so the list does not grow under the loop.
  closing_ = true;
  engine_.loop().Remove(routineHook_);
  engine_.loop().Remove(endOfFrameHook_);
  // Index loop: destroying a coroutine runs its locals' destructors, which may reach us.
  for (size_t i = 0; i < records_.size(); ++i) Finish(*records_[i]);
}

RoutineHandle Routines::Start(Component* owner, Routine routine) {
  // From here the raw handle is owned by this function, so each refusal below has to destroy it.
  Routine::CoHandle h = routine.Release();
  assert(h && "StartRoutine: the Routine is empty (default-made, moved from, or started already)");
  if (!h) return {};
  if (closing_) {
    h.destroy();
    return {};
  }
  if (owner && !owner->IsActiveAndEnabled()) {
    Log::Warning("StartRoutine: not started, the component is disabled, inactive or destroyed" +
                 (owner->node() ? " (" + owner->node()->Path() + ")" : std::string()));
    h.destroy();
    return {};
  }
  auto record = std::make_shared<detail::RoutineRecord>();
  record->system = this;
  record->top = h;
  record->resumeAt = h;
  record->owner = owner;
  // A snapshot rather than a flag: a component disabled and enabled again between two stages still
  // shows a different count, which ends the routine.
  record->ownerStops = owner ? owner->stopCount() : 0;
  record->bound = owner != nullptr;
  // Must precede Resume, because the first co_await finds its record through the promise, and
  // nested routines copy the pointer from there.
  h.promise().record = record.get();
  records_.push_back(record);
  Resume(*record);  // the first part runs now
  return RoutineHandle(record);
}

int Routines::StopAll(const Component* owner) {
  if (!owner) return 0;
  int stopped = 0;
  // Stopping destroys coroutines, whose destructors may start routines: index loop, fixed count.
  const size_t count = records_.size();
  for (size_t i = 0; i < count; ++i) {
    detail::RoutineRecord& r = *records_[i];
    if (r.finished || r.stopRequested || !r.bound || r.owner.Get() != owner) continue;
    // A routine that stops its own owner's routines is executing here; it is marked and counted
    // now, and destroyed once it suspends.
    Stop(r);
    ++stopped;
  }
  return stopped;
}

size_t Routines::runningCount() const {
  return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), [](const auto& r) {
    return !r->finished && !r->stopRequested && !r->OwnerStopped();
  }));
}

void Routines::Stop(detail::RoutineRecord& record) {
  if (record.finished) return;
  record.stopRequested = true;
  // Destroying a coroutine that is not suspended is undefined behaviour, so for an executing one
  // Resume does it after control returns.
  if (!record.executing) Finish(record);
}

void Routines::Suspend(detail::RoutineRecord& record, std::coroutine_handle<> h, detail::RoutineWait wait) {
  const Time& t = engine_.time();
  // With nested routines `h` is the innermost one; resuming the outermost instead would skip the
  // child it is waiting for.
  record.resumeAt = h;
  if (wait.kind == detail::RoutineWait::Kind::kEndOfFrame) {
    // Awaited during frame 10, this targets the end of frame 10; awaited from the end stage of
    // frame 10, it targets 11, so a loop cannot be resumed twice at one frame's end.
    wait.frame = t.frameCount + (inEndOfFrame_ ? 1 : 0);
  } else {
    wait.frame = t.frameCount;
  }
  record.wait = std::move(wait);
}

void Routines::RunStage(bool endOfFrame) {
  inEndOfFrame_ = endOfFrame;
  // Records are appended by starts during the pass (not visited: fixed count) and only marked
  // finished, so indices stay valid; each record lives on the heap and does not move.
  const size_t count = records_.size();
  for (size_t i = 0; i < count; ++i) {
    detail::RoutineRecord& r = *records_[i];
    if (r.finished || r.executing) continue;
    // Other waits are passed over before the owner check, so their stopped routines are cleaned up
    // at the next routine stage.
    if (endOfFrame && r.wait.kind != detail::RoutineWait::Kind::kEndOfFrame) continue;
    if (r.stopRequested || r.OwnerStopped()) {
      Finish(r);
      continue;
    }
    bool due = false;
    try {
      // A condition is user code and may throw; catching here ends that one routine and lets the
      // pass go on.
      due = Due(r, endOfFrame);
    } catch (...) {
      LogFailure(r, std::current_exception());
      Finish(r);
      continue;
    }
    if (due) Resume(r);
  }
  inEndOfFrame_ = false;
  std::erase_if(records_, [](const auto& r) { return r->finished; });
}

bool Routines::Due(detail::RoutineRecord& r, bool endOfFrame) {
  using Kind = detail::RoutineWait::Kind;
  const Time& t = engine_.time();
  const detail::RoutineWait& w = r.wait;
  // The comparison is >= because a wait begun between frames carries the number of the frame
  // already over, whose end stage will not come again.
  if (w.kind == Kind::kEndOfFrame) return endOfFrame && t.frameCount >= w.frame;
  // A zero-second wait begun in frame 10 has reached its time at once, yet is held back until
  // frame 11 by this test.
  if (endOfFrame || t.frameCount <= w.frame) return false;
  switch (w.kind) {
    case Kind::kNone: return false;
    case Kind::kNextFrame: return true;
    // With `until` at 1.5, a clock of 1.499995 already counts as reached.
    case Kind::kGameTime: return t.time + kClockTolerance >= w.until;
    case Kind::kRealTime: return t.unscaledTime + kClockTolerance >= w.until;
    case Kind::kCondition: return w.condition() == w.conditionWanted;
    case Kind::kReady: return w.ready && w.ready->ready;
    case Kind::kEndOfFrame: return false;
  }
  return false;
}

void Routines::Resume(detail::RoutineRecord& r) {
  std::coroutine_handle<> h = std::exchange(r.resumeAt, {});
  // Cleared before resuming, since the body stores its next wait during resume(); clearing
  // afterwards would erase it.
  r.wait = {};
  if (!h) return;
  r.executing = true;
  h.resume();
  r.executing = false;
  // Tests the outermost coroutine: a nested one that ends passes control to its parent within the
  // same resume().
  if (r.top.done()) {
    if (r.top.promise().exception) LogFailure(r, r.top.promise().exception);
    Finish(r);
  } else if (r.stopRequested || r.OwnerStopped()) {
    Finish(r);
  }
}

void Routines::Finish(detail::RoutineRecord& r) {
  if (r.finished) return;
  // Marked first, so a destructor that stops this same routine while its frame is being destroyed
  // returns early instead of destroying it twice.
  r.finished = true;
  r.resumeAt = {};
  r.wait = {};
  if (Routine::CoHandle top = std::exchange(r.top, {})) top.destroy();
}

void Routines::LogFailure(const detail::RoutineRecord& r, const std::exception_ptr& error) const {
  std::string what = "unknown exception";
  try {
    // Rethrowing is how the message is read from an exception_ptr; types outside std::exception
    // keep the default text.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  std::string where;
  if (r.bound) {
    const Component* c = r.owner.Get();
    where = c && c->node() ? " (started on " + c->node()->Path() + ")" : " (its component is gone)";
  }
  Log::Error("routine ended by an exception" + where + ": " + what);
}

// ---- Free functions, handles and awaitables ----

RoutineHandle StartRoutine(Component* owner, Routine routine) {
  assert(owner && "StartRoutine(owner, routine): the owner is null; use StartRoutine(routine) for an unbound one");
  if (!owner) return {};
  return EngineContext::Get().System<Routines>().Start(owner, std::move(routine));
}

RoutineHandle StartRoutine(Routine routine) { return EngineContext::Get().System<Routines>().Start(nullptr, std::move(routine)); }

int StopRoutines(const Component* owner) {
  // Stopping tolerates an absent engine or scheduler and reports 0, whereas starting goes through
  // Get().
  EngineContext* e = EngineContext::TryGet();
  Routines* routines = e ? e->FindSystem<Routines>() : nullptr;
  return routines ? routines->StopAll(owner) : 0;
}

bool RoutineHandle::IsRunning() const {
  auto r = record_.lock();
  return r && !r->finished && !r->stopRequested && !r->OwnerStopped();
}

void RoutineHandle::Stop() const {
  // Once the record has been swept from the list the lock yields null and the call does nothing.
  if (auto r = record_.lock()) r->system->Stop(*r);
}

namespace detail {
void SuspendRoutine(Routine::CoHandle h, RoutineWait wait) {
  RoutineRecord* record = h.promise().record;
  assert(record && "a Routine awaited something before it was started");
  record->system->Suspend(*record, h, std::move(wait));
}
}  // namespace detail

}  // namespace engine
