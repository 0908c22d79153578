#pragma once

#include <functional>
#include <utility>

#include "engine/routine/Routine.h"

namespace engine {

// Things a Routine can co_await. Each is a small value that may be kept and awaited again, by
// any number of routines (`static const WaitForSeconds kShort(0.5f); co_await kShort;`).
//
// Resumption happens at FrameStage::kRoutines (end-of-frame waits at kEndOfFrame), in the
// order the routines were started, and never in the frame in which the wait began: a routine
// is resumed at most once per routine stage, so a loop around any of these advances one frame
// per turn at least.

// Waits `seconds` of game time: the scaled clock, which stands still at time scale 0. The wait
// ends in the first frame whose clock has reached the start time plus `seconds` (so one second
// at 60 frames per second ends 60 frames later). Zero or less waits one frame.
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

// Waits `seconds` of real time: goes on at time scale 0.
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

// Waits for the end of the frame, after rendering (FrameStage::kEndOfFrame). Awaited during a
// frame (before its end stage), this very frame's end; awaited at the end stage or between
// frames, the next frame's.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

// Waits until the routine stage of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

// Goes on when `condition` returns true: checked at once (true: no wait at all), then at every
// routine stage. The condition runs on the main thread between the routines' resumptions and
// must not start or stop routines; an exception from it ends the routine like one inside it.
class WaitUntil {
 public:
  explicit WaitUntil(std::function<bool()> condition) : condition_(std::move(condition)) {}
  bool await_ready() const { return condition_ && condition_(); }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}

 private:
  std::function<bool()> condition_;
};

// Goes on when `condition` returns false; otherwise as WaitUntil.
class WaitWhile {
 public:
  explicit WaitWhile(std::function<bool()> condition) : condition_(std::move(condition)) {}
  bool await_ready() const { return !condition_ || !condition_(); }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}

 private:
  std::function<bool()> condition_;
};

}  // namespace engine
