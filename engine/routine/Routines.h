#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/context/EngineContext.h"
#include "engine/routine/Routine.h"

namespace engine {

namespace detail {
struct RoutineRecord;
}

// The engine's routine scheduler. Once per frame at FrameStage::kRoutines it resumes, in the
// order they were started, every routine whose wait is over; at FrameStage::kEndOfFrame (after
// rendering) those waiting for the end of the frame. Before each resumption it checks the
// routine's component: one that stopped running (stopCount changed, or it is gone) ends the
// routine unresumed. A routine started while a stage runs is not resumed by that stage.
//
// An exception that escapes a started routine is logged (engine::Log, error) and ends that
// routine only. Game code uses StartRoutine / StopRoutines (Routine.h) rather than this class.
class Routines : public EngineSystem {
 public:
  explicit Routines(EngineContext& engine);
  ~Routines() override;

  RoutineHandle Start(Component* owner, Routine routine);
  int StopAll(const Component* owner);
  // Routines started and not yet ended or stopped.
  size_t runningCount() const;

  // Used by RoutineHandle and the awaitables.
  void Stop(detail::RoutineRecord& record);
  void Suspend(detail::RoutineRecord& record, std::coroutine_handle<> h, detail::RoutineWait wait);

 private:
  void RunStage(bool endOfFrame);
  bool Due(detail::RoutineRecord& record, bool endOfFrame);
  void Resume(detail::RoutineRecord& record);
  void Finish(detail::RoutineRecord& record);
  void LogFailure(const detail::RoutineRecord& record, const std::exception_ptr& error) const;

  EngineContext& engine_;
  FrameLoop::HookId routineHook_;
  FrameLoop::HookId endOfFrameHook_;
  std::vector<std::shared_ptr<detail::RoutineRecord>> records_;  // in start order
  bool inEndOfFrame_ = false;
  bool closing_ = false;
};

}  // namespace engine
