#pragma once

#include <functional>
#include <memory>

#include "engine/runtime/Engine.h"

namespace engine {

// Drives an engine without a window on a virtual clock: every frame lasts exactly `frameSeconds`
// of real time as far as the engine can tell, so runs are deterministic and as fast as the CPU.
class HeadlessRunner {
 public:
  explicit HeadlessRunner(Engine& engine, float frameSeconds = 1.0f / 60.0f)
      : engine_(engine), frameSeconds_(frameSeconds) {}

  float frameSeconds() const { return frameSeconds_; }
  void SetFrameSeconds(float seconds) { frameSeconds_ = seconds; }

  // Runs `count` frames; rendering each one only when `render` (rendering costs far more than
  // a frame's logic and tests rarely need the pixels).
  void RunFrames(int count, bool render = false);
  // Runs frames until `seconds` of unscaled virtual time have passed.
  void RunSeconds(float seconds, bool render = false);
  // Runs frames until `done` returns true or `maxFrames` ran; returns whether it became true.
  bool RunUntil(const std::function<bool()>& done, int maxFrames);

  Engine& engine() { return engine_; }

 private:
  Engine& engine_;
  float frameSeconds_;
};

}  // namespace engine
