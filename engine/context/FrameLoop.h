#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// The stages of a frame, in order. Components' Update runs at kUpdate, LateUpdate at
// kLateUpdate; services and systems add hooks to the stage where they belong.
enum class FrameStage {
  kInput,       // platform events become input state and pointer events
  kServices,    // network polls deliver their results (HTTP, sockets)
  kFixedUpdate, // once per fixed step, after the components' FixedUpdate (physics)
  kUpdate,      // after the components' Update
  kRoutines,    // timers and resumable routines
  kTweens,
  kLateUpdate,  // after the components' LateUpdate
  kEndOfFrame,  // after rendering
  kCount,
};

// Hooks per stage, run in the order they were added. A hook added while its stage runs first
// runs in the next frame; a hook removed while its stage runs does not run again.
class FrameLoop {
 public:
  using HookId = uint64_t;

  HookId Add(FrameStage stage, std::function<void()> hook);
  void Remove(HookId id);
  void Run(FrameStage stage);
  size_t hookCount(FrameStage stage) const { return hooks_[static_cast<int>(stage)].size(); }

  // The frame's idle time, spent by a waiter that returns as soon as it has something for the
  // next frame (the HTTP client: when one of its transfers can move), so that frame runs at once
  // instead of a whole sleep later. The waiter answers false when it has nothing to wait for.
  using IdleWaiter = std::function<bool(double seconds)>;
  void SetIdleWaiter(IdleWaiter waiter) { idleWaiter_ = std::move(waiter); }
  // False when no waiter took the time: the caller sleeps it as before.
  bool WaitIdle(double seconds) { return idleWaiter_ && idleWaiter_(seconds); }

 private:
  struct Hook {
    HookId id;
    std::function<void()> fn;
    bool removed = false;
  };
  std::vector<Hook> hooks_[static_cast<int>(FrameStage::kCount)];
  HookId nextId_ = 1;
  IdleWaiter idleWaiter_;
  bool running_[static_cast<int>(FrameStage::kCount)] = {};
};

}  // namespace engine
