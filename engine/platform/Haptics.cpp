/*
 * Keeps open the first haptic device whose rumble starts and plays pulses on it, or records why
 * there is none.
 */
#include "engine/platform/Haptics.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

Haptics::Haptics() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    description_ = std::string("no haptic support: ") + SDL_GetError();
    return;
  }
  subsystemStarted_ = true;
  const int count = SDL_NumHaptics();
  for (int i = 0; i < count; ++i) {
    SDL_Haptic* haptic = SDL_HapticOpen(i);
    if (!haptic) continue;
    // A device that opens but cannot rumble is closed again and the search goes on.
    if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
      device_ = haptic;
      const char* name = SDL_HapticName(i);
      description_ = name ? name : "haptic device";
      return;
    }
    SDL_HapticClose(haptic);
  }
  description_ = "no rumble-capable haptic device";
}

Haptics::~Haptics() {
  // The device closes before its subsystem, which is quit only if the constructor's start
  // succeeded.
  if (device_) SDL_HapticClose(static_cast<SDL_Haptic*>(device_));
  if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

bool Haptics::Pulse(float strength, unsigned milliseconds) {
  ++pulseCount_;
  if (!device_) return false;
  // Out-of-range strengths are clamped, so 1.5 rumbles at full strength.
  strength = std::clamp(strength, 0.0f, 1.0f);
  return SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(device_), strength, milliseconds) == 0;
}

}  // namespace engine
