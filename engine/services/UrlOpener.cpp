/*
 * Checks an address, then starts xdg-open on it or only records it, and remembers the accepted
 * addresses and the child processes. Open first collects openers that have finished, so they don't
 * pile up as zombies.
 */
#include "engine/services/UrlOpener.h"

#include "engine/base/Log.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace engine {

UrlOpener::~UrlOpener() { Reap(); }

bool UrlOpener::IsAllowed(std::string_view url) {
  for (const char c : url) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  for (const std::string_view scheme : {"http://", "https://", "mailto:"}) {
    if (url.size() > scheme.size() && ::strncasecmp(url.data(), scheme.data(), scheme.size()) == 0) {
      return true;
    }
  }
  return false;
}

bool UrlOpener::Open(std::string_view url) {
  Reap();
  if (!IsAllowed(url)) {
    Log::Warning("url opener: refused an address that is not http, https or mailto");
    return false;
  }
  std::string address(url);
  if (mode_ == Mode::Launch) {
    char program[] = "xdg-open";
    char* argv[] = {program, address.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (rc != 0) {
      Log::Warning(std::string("url opener: cannot start xdg-open: ") + std::strerror(rc));
      return false;
    }
    children_.push_back(pid);
  }
  opened_.push_back(std::move(address));
  return true;
}

void UrlOpener::Reap() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    // waitpid gives 0 while the child runs; its pid or an error removes the entry.
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

}  // namespace engine
