/*
 * Appends events to a log file as JSON lines and keeps a copy of each in memory, opening and
 * closing the file on every call.
 */
#include "host/desktop/HostEventLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pellumo {

HostEventLog::HostEventLog(std::filesystem::path file) : file_(std::move(file)) {}

bool HostEventLog::Append(const nlohmann::ordered_json& event) {
  lines_.push_back(event);
  // Invalid UTF-8 in a text becomes U+FFFD rather than an exception.
  const std::string line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char* data = line.data();
  std::size_t left = line.size();
  bool ok = true;
  // write() may take fewer bytes than asked, so data and left move on by n until none remain; an
  // interrupted call repeats with the same bytes.
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
  return ok;
}

}  // namespace pellumo
