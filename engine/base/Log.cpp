/*
 * Sends each log line to the installed sink, or to standard error without one, and also to a file
 * when one is set. One mutex guards the sink and the file, which live in function-local statics so
 * that they exist whenever first used.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace engine {

namespace {
std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
FILE*& LogFile() {
  static FILE* file = nullptr;
  return file;
}
const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::kInfo: return "";
    case LogLevel::kWarning: return "warning: ";
    case LogLevel::kError: return "error: ";
  }
  return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(LogMutex());
  // The sink runs under the lock, so it must not call Log itself.
  if (CurrentSink()) {
    CurrentSink()(level, message);
  } else {
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
  }
  if (FILE* f = LogFile()) {
    std::fprintf(f, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
    // Flushed per line, so earlier lines survive a crash.
    std::fflush(f);
  }
}

Log::Sink Log::SetSink(Sink sink) {
  std::lock_guard lock(LogMutex());
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

void Log::SetFile(const std::string& path) {
  std::lock_guard lock(LogMutex());
  if (LogFile()) std::fclose(LogFile());
  LogFile() = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

}  // namespace engine
