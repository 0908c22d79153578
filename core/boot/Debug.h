#pragma once

#include <string_view>

namespace pellumo {

// The game's log. Every line goes to the platform log, but only while the build is a debug build
// (the host's isDebug) or the hidden log switch is open; otherwise nothing is written.
// Lines are free text with ">>>>>>" markers. Never log secrets (the token, keys).
class Debug {
 public:
  static void Log(std::string_view msg);
  static void LogWarning(std::string_view msg);
  static void LogError(std::string_view msg);
  static bool Enabled();
};

}  // namespace pellumo
