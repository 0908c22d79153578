/*
 * Collects counts in three ordered maps and turns them into text on demand. Record feeds the
 * request counters and the latency histograms from one call, Refused feeds a separate map, and
 * Render walks the three in turn. One mutex guards them, so a rendered page shows a single moment
 * and a request is not counted in one family and absent from another.
 */
#include "server/ops/Metrics.h"

#include <cstdio>

namespace pellumo::server {
namespace {

// Nine significant digits keep small bounds exact: 0.00025 prints as 0.00025, where std::to_string
// would pad it to 0.000250.
std::string FormatDouble(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

}  // namespace

void Metrics::Record(const std::string& command, int code, double seconds) {
  std::lock_guard lock(mutex_);
  ++counts_[{command, code}];
  auto& histogram = latency_[command];
  // Buckets are cumulative, as Prometheus expects: a time raises each bound that is at least as
  // large. 0.003 s raises the seven buckets from 0.005 to 1; 2 s raises none and shows up only in
  // count and sum.
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++histogram.buckets[i];
  ++histogram.count;
  histogram.sum += seconds;
}

std::uint64_t Metrics::Count(const std::string& command, int code) const {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find({command, code});
  return it == counts_.end() ? 0 : it->second;
}

void Metrics::Refused(std::string_view reason, std::uint64_t count) {
  std::lock_guard lock(mutex_);
  // The map compares with std::less<>, so the lookup works on the view itself and a string is
  // built only for a reason not met before.
  auto it = refused_.find(reason);
  if (it == refused_.end()) it = refused_.emplace(std::string(reason), 0).first;
  it->second += count;
}

std::uint64_t Metrics::RefusedCount(std::string_view reason) const {
  std::lock_guard lock(mutex_);
  const auto it = refused_.find(reason);
  return it == refused_.end() ? 0 : it->second;
}

std::string Metrics::Render() const {
  std::lock_guard lock(mutex_);
  std::string out;
  out += "# HELP pellumo_requests_total Commands answered, by command and answer code.\n";
  out += "# TYPE pellumo_requests_total counter\n";
  for (const auto& [key, count] : counts_)
    out += "pellumo_requests_total{command=\"" + key.first + "\",code=\"" + std::to_string(key.second) + "\"} " +
           std::to_string(count) + "\n";
  out += "# HELP pellumo_request_duration_seconds Time to answer a command.\n";
  out += "# TYPE pellumo_request_duration_seconds histogram\n";
  for (const auto& [command, histogram] : latency_) {
    const std::string label = "pellumo_request_duration_seconds_bucket{command=\"" + command + "\",le=\"";
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
      out += label + FormatDouble(kBuckets[i]) + "\"} " + std::to_string(histogram.buckets[i]) + "\n";
    // The +Inf bucket is the total count, which also covers times above the last bound.
    out += label + "+Inf\"} " + std::to_string(histogram.count) + "\n";
    out += "pellumo_request_duration_seconds_sum{command=\"" + command + "\"} " + FormatDouble(histogram.sum) + "\n";
    out += "pellumo_request_duration_seconds_count{command=\"" + command + "\"} " +
           std::to_string(histogram.count) + "\n";
  }
  out += "# HELP pellumo_refused_total Requests and connections refused before a command ran, by reason.\n";
  out += "# TYPE pellumo_refused_total counter\n";
  for (const auto& [reason, count] : refused_)
    out += "pellumo_refused_total{reason=\"" + reason + "\"} " + std::to_string(count) + "\n";
  return out;
}

}  // namespace pellumo::server
