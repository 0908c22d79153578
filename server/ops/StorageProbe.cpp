/*
 * Answers health checks from a remembered outcome and touches the disk again once that is older
 * than the interval. Check holds the mutex during the probe, so simultaneous callers wait for it
 * rather than write to the same file together.
 */
#include "server/ops/StorageProbe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pellumo::server {

std::string StorageProbe::Check() {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (!probed_ || now - last_ >= interval_) {
    outcome_ = Probe();
    last_ = now;
    probed_ = true;
  }
  return outcome_;
}

std::string StorageProbe::Probe() const {
  // Truncated first, so the write must find new room on the disk rather than reuse old blocks.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::string("cannot open ") + path_ + ": " + std::strerror(errno);
  static const char block[4096] = {};
  std::string failure;
  const ssize_t written = ::write(fd, block, sizeof block);
  // A short write sets no errno, so it gets its own words.
  if (written != static_cast<ssize_t>(sizeof block))
    failure = std::string("cannot write ") + path_ + ": " + (written < 0 ? std::strerror(errno) : "short write");
  else if (::fdatasync(fd) != 0)
    failure = std::string("cannot flush ") + path_ + ": " + std::strerror(errno);
  // The file is emptied even after a failed write, but an earlier failure is the one reported.
  // EINVAL, which ftruncate gives for something other than a regular file, is not counted as a
  // failure.
  if (::ftruncate(fd, 0) != 0 && failure.empty() && errno != EINVAL)
    failure = std::string("cannot truncate ") + path_ + ": " + std::strerror(errno);
  ::close(fd);
  return failure;
}

}  // namespace pellumo::server
