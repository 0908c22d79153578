// Refused requests and connections, counted exactly in /metrics and logged in aggregate: at most
// one line per interval, giving how many of each reason were refused since the previous line.
// A flood of refusals therefore costs one log line a second, not one per request.
#pragma once

#include "server/ops/Logger.h"
#include "server/ops/Metrics.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace pellumo::server {

class RefusalLog {
 public:
  RefusalLog(Logger& log, Metrics& metrics, std::chrono::milliseconds interval = std::chrono::seconds(1))
      : log_(log), metrics_(metrics), interval_(interval) {}
  ~RefusalLog() { Flush(); }

  // Counts one refusal; writes the pending counts when the interval since the last line is over.
  // Reasons are fixed words ("rate_limited", "unauthorized", "connection_cap", …).
  void Note(std::string_view reason);

  // Writes what is pending now (at stop).
  void Flush();

 private:
  void WriteLocked();

  Logger& log_;
  Metrics& metrics_;
  std::chrono::milliseconds interval_;
  std::mutex mutex_;
  std::map<std::string, std::uint64_t, std::less<>> pending_;
  std::chrono::steady_clock::time_point lastLine_{};
};

}  // namespace pellumo::server
