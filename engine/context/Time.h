#pragma once

#include <cstdint>

namespace engine {

// Frame timing. Game time is scaled: at timeScale 0 it stands still (timers, tweens, routines and
// fixed steps with it) while unscaled time keeps running.
struct Time {
  float deltaTime = 0;          // scaled seconds of this frame
  float unscaledDeltaTime = 0;  // real seconds of this frame
  float timeScale = 1;
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;      // real seconds since start
  float fixedDeltaTime = 1.0f / 50.0f;  // the physics step, in scaled seconds
  float maximumDeltaTime = 1.0f / 3.0f; // a longer frame (a stall, a breakpoint) counts as this much
  int64_t frameCount = 0;
  int targetFrameRate = 60;
  bool vSync = false;

  void Advance(float unscaledDt) {
    if (unscaledDt < 0) unscaledDt = 0;
    if (unscaledDt > maximumDeltaTime) unscaledDt = maximumDeltaTime;
    unscaledDeltaTime = unscaledDt;
    deltaTime = unscaledDt * timeScale;
    time += deltaTime;
    unscaledTime += unscaledDt;
    ++frameCount;
  }
};

}  // namespace engine
