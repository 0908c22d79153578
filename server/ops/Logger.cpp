/*
 * Writes one logfmt line per event to a C stream. Log drops events below the level, builds the
 * line with AppendValue quoting where needed, then writes it under the mutex.
 */
#include "server/ops/Logger.h"

#include <chrono>

namespace pellumo::server {
namespace {

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::DEBUG: return "debug";
    case LogLevel::INFO: return "info";
    case LogLevel::WARN: return "warn";
    case LogLevel::ERROR: return "error";
    case LogLevel::OFF: break;
  }
  return "off";
}

void AppendValue(std::string& line, std::string_view value) {
  // An empty value is quoted as well, so it shows as key="" and not as a bare key=.
  const bool plain = !value.empty() && value.find_first_of(" \"=\\\n\t") == std::string_view::npos;
  if (plain) {
    line += value;
    return;
  }
  line += '"';
  for (const char c : value) {
    if (c == '"' || c == '\\') {
      line += '\\';
      line += c;
    } else if (c == '\n') {
      // Escaping line breaks keeps each event on one line, whatever a value contains.
      line += "\\n";
    } else if (c == '\t') {
      line += "\\t";
    } else {
      line += c;
    }
  }
  line += '"';
}

}  // namespace

// Matches exact lower-case names; anything else gives nullopt, leaving the choice to the caller.
std::optional<LogLevel> Logger::ParseLevel(std::string_view text) {
  if (text == "debug") return LogLevel::DEBUG;
  if (text == "info") return LogLevel::INFO;
  if (text == "warn") return LogLevel::WARN;
  if (text == "error") return LogLevel::ERROR;
  if (text == "off") return LogLevel::OFF;
  return std::nullopt;
}

void Logger::Log(LogLevel level, std::string_view msg, std::initializer_list<Field> fields) {
  Log(level, msg, std::vector<Field>(fields));
}

void Logger::Log(LogLevel level, std::string_view msg, const std::vector<Field>& fields) {
  if (!Enabled(level)) return;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // Adding 1000 and cutting the first digit pads the milliseconds: 7 becomes 1007, then "007".
  std::string line = "ts=" + std::to_string(now / 1000) + "." + std::to_string(1000 + now % 1000).substr(1);
  line += " level=";
  line += LevelName(level);
  line += " msg=";
  AppendValue(line, msg);
  for (const auto& [key, value] : fields) {
    line += ' ';
    line += key;
    line += '=';
    AppendValue(line, value);
  }
  line += '\n';
  // The finished line goes out in one locked write, so lines from several threads do not mix.
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

}  // namespace pellumo::server
