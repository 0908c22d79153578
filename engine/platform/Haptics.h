#pragma once

#include <string>

namespace engine {

// A short vibration on the first rumble-capable haptic device (a game controller, a phone's
// motor), or nothing when the machine has none, which is the usual desktop. The device is
// looked for once, at construction; Pulse() reports whether anything rumbled, so callers and
// tests can tell a real vibration from the silent fallback.
//
// Not thread-safe: use it from the main thread.
class Haptics {
 public:
  Haptics();
  ~Haptics();
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  // True when a device that can rumble was opened.
  bool Available() const { return device_ != nullptr; }
  // The device's name, or why there is none.
  const std::string& Description() const { return description_; }

  // Rumbles at `strength` (0 to 1) for `milliseconds`; false when no device rumbled.
  bool Pulse(float strength = 0.6f, unsigned milliseconds = 120);
  // Pulses asked for since construction, whether or not a device rumbled.
  int PulseCount() const { return pulseCount_; }

 private:
  void* device_ = nullptr;  // SDL_Haptic*, kept opaque so SDL stays inside this file
  bool subsystemStarted_ = false;
  std::string description_;
  int pulseCount_ = 0;
};

}  // namespace engine
