/*
 * Turns the frame-to-frame difference of one acceleration axis into a bus event; the difference
 * keeps its sign, so a fall never raises it.
 */
#include "modes/teaser/Acceleration.h"

#include "core/bus/EventDispatcher.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"

namespace pellumo {

void Acceleration::Update() {
  const float a = engine::Engine::Get().input().acceleration().y;
  dAccY = a - previousAccY;
  previousAccY = currentAccY = a;
  if (dAccY > kThreshold) {
    dAccY = 0;
    GlobalDispatcher::Instance().DispatchEvent(EventType::ACCELERATION);
  }
}

}  // namespace pellumo
