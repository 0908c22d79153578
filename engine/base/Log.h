#pragma once

#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { kInfo, kWarning, kError };

// The platform log. Engine code writes here directly (start-up and resource failures);
// game code goes through its own switchable logger, which forwards here.
// By default lines go to standard error; a sink can be installed (a log file, or a test capture).
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Write(LogLevel level, std::string_view message);
  static void Info(std::string_view message) { Write(LogLevel::kInfo, message); }
  static void Warning(std::string_view message) { Write(LogLevel::kWarning, message); }
  static void Error(std::string_view message) { Write(LogLevel::kError, message); }

  // Replaces the sink; an empty sink restores standard error. Returns the previous sink.
  static Sink SetSink(Sink sink);
  // Also append every line to this file (empty path: stop). Used by debug builds.
  static void SetFile(const std::string& path);
};

}  // namespace engine
