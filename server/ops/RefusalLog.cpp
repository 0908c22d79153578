/*
 * Adds up refusals by reason between log lines. Note counts into the metrics at once and into
 * pending_, and WriteLocked turns pending_ into one line and empties it.
 */
#include "server/ops/RefusalLog.h"

#include <vector>

namespace pellumo::server {

void RefusalLog::Note(std::string_view reason) {
  metrics_.Refused(reason);
  std::lock_guard lock(mutex_);
  auto it = pending_.find(reason);
  if (it == pending_.end()) it = pending_.emplace(std::string(reason), 0).first;
  ++it->second;
  if (std::chrono::steady_clock::now() - lastLine_ >= interval_) WriteLocked();
}

void RefusalLog::Flush() {
  std::lock_guard lock(mutex_);
  WriteLocked();
}

// The caller must hold mutex_. With nothing pending no line is written and lastLine_ stays as it
// was.
void RefusalLog::WriteLocked() {
  if (pending_.empty()) return;
  std::vector<Logger::Field> fields;
  for (const auto& [reason, count] : pending_) fields.emplace_back(reason, std::to_string(count));
  log_.Log(LogLevel::WARN, "requests refused", fields);
  pending_.clear();
  lastLine_ = std::chrono::steady_clock::now();
}

}  // namespace pellumo::server
