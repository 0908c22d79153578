/*
 * Steps the engine by a fixed frame time, for a frame count, a duration or a condition.
 */
#include "engine/runtime/HeadlessRunner.h"

#include <cmath>

namespace engine {

void HeadlessRunner::RunFrames(int count, bool render) {
  for (int i = 0; i < count; ++i) engine_.Frame(frameSeconds_, render);
}

void HeadlessRunner::RunSeconds(float seconds, bool render) {
  // Rounds up, so 0.02 s at 1/60 gives 2 frames; the small subtraction keeps a quotient like
  // 60.000004 at 60.
  int frames = static_cast<int>(std::ceil(seconds / frameSeconds_ - 1e-4f));
  RunFrames(frames, render);
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    engine_.Frame(frameSeconds_, false);
  }
  // Catches a condition met by the last frame; with maxFrames 0 this is the only check.
  return done();
}

}  // namespace engine
