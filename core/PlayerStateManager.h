#pragma once

namespace pellumo {

// Everything that must survive a restart on this device, read once at start-up and written
// through to the key-value store on every change.
class PlayerStateManager {
 public:
  static PlayerStateManager& Instance();
  void Setup();
};

}  // namespace pellumo
