#include "engine/services/UserDataDir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {

std::filesystem::path DefaultUserDataDir() {
  // The XDG base directory rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / "pellumo";
  }
  const char* home = std::getenv("HOME");
  std::filesystem::path base = (home != nullptr && home[0] != '\0') ? home : ".";
  return base / ".local" / "share" / "pellumo";
}

std::string EnsurePrivateDirectory(const std::filesystem::path& dir) {
  // Walk down from the first missing ancestor so that every folder we create gets 0700,
  // whatever the process umask is; folders that exist already are left as they are.
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (auto p = dir; !p.empty() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      return "cannot create folder " + it->string() + ": " + std::strerror(errno);
    }
  }
  if (!std::filesystem::is_directory(dir, ec)) return dir.string() + " is not a folder";
  return {};
}

}  // namespace engine
