/*
 * Declares a manager without data members, reached through one static accessor.
 */
#pragma once

namespace pellumo {

class ConfigManager {
 public:
  static ConfigManager& Instance();
  void Setup();
};

}  // namespace pellumo
