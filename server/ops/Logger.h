// Structured log lines (logfmt: key=value pairs) for the server. Values are quoted when they
// contain spaces or quotes. Callers never pass secrets (keys, tokens, bodies).
#pragma once

#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellumo::server {

enum class LogLevel { DEBUG = 0, INFO = 1, WARN = 2, ERROR = 3, OFF = 4 };

class Logger {
 public:
  using Field = std::pair<std::string_view, std::string>;

  explicit Logger(LogLevel level = LogLevel::INFO, std::FILE* out = stderr) : level_(level), out_(out) {}

  bool Enabled(LogLevel level) const { return level >= level_ && level_ != LogLevel::OFF; }

  // ts=<unix seconds with ms> level=<level> msg=<msg> <fields…>
  void Log(LogLevel level, std::string_view msg, std::initializer_list<Field> fields = {});
  // The same with fields known only at run time.
  void Log(LogLevel level, std::string_view msg, const std::vector<Field>& fields);

  void Info(std::string_view msg, std::initializer_list<Field> fields = {}) { Log(LogLevel::INFO, msg, fields); }
  void Warn(std::string_view msg, std::initializer_list<Field> fields = {}) { Log(LogLevel::WARN, msg, fields); }
  void Error(std::string_view msg, std::initializer_list<Field> fields = {}) { Log(LogLevel::ERROR, msg, fields); }

  static std::optional<LogLevel> ParseLevel(std::string_view text);

 private:
  LogLevel level_;
  std::FILE* out_;
  std::mutex mutex_;
};

}  // namespace pellumo::server
