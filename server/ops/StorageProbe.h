// Whether the data directory can take a write, for /healthz: a small file in it is written,
// flushed to the disk and emptied again. A full disk fails the write (ENOSPC), a read-only one
// the open. The outcome is kept for `interval`, so a flood of health checks costs one write per
// interval.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

namespace pellumo::server {

class StorageProbe {
 public:
  static constexpr const char* kFileName = ".write-probe";

  explicit StorageProbe(std::string dir, std::chrono::milliseconds interval = std::chrono::seconds(1))
      : path_(std::move(dir) + "/" + kFileName), interval_(interval) {}

  // "" when the last probe could write; otherwise what failed.
  std::string Check();

 private:
  std::string Probe() const;

  std::string path_;
  std::chrono::milliseconds interval_;
  std::mutex mutex_;
  bool probed_ = false;
  std::chrono::steady_clock::time_point last_{};
  std::string outcome_;
};

}  // namespace pellumo::server
