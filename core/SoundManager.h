/*
 * Declares a manager without data members, reached through one static accessor.
 */
#pragma once

namespace pellumo {

class SoundManager {
 public:
  static SoundManager& Instance();
  void Setup();
};

}  // namespace pellumo
