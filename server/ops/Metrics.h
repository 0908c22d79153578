// Request counters and latency histograms per command, and counters of refused requests, written
// in the Prometheus text format.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace pellumo::server {

class Metrics {
 public:
  // Upper bounds of the latency buckets, in seconds.
  static constexpr std::array<double, 12> kBuckets{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                                   0.01,   0.025,   0.05,   0.1,   0.5,    1.0};

  // One answered command: its CmdEnum member name (or "UNKNOWN"), the answer code, and the time
  // from receiving the request to having the answer, in seconds.
  void Record(const std::string& command, int code, double seconds);

  // pellumo_requests_total{command,code}, pellumo_request_duration_seconds{command} (histogram).
  std::string Render() const;

  // The count for one command and code (for tests and the log).
  std::uint64_t Count(const std::string& command, int code) const;

  // One refused request or connection (rate limited, unauthorized, over a connection cap, …):
  // pellumo_refused_total{reason}. Reasons are a small fixed set of words.
  void Refused(std::string_view reason, std::uint64_t count = 1);
  std::uint64_t RefusedCount(std::string_view reason) const;

 private:
  struct Histogram {
    std::array<std::uint64_t, kBuckets.size()> buckets{};
    std::uint64_t count = 0;
    double sum = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::uint64_t> counts_;
  std::map<std::string, Histogram> latency_;
  std::map<std::string, std::uint64_t, std::less<>> refused_;
};

}  // namespace pellumo::server
