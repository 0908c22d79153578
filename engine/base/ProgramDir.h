#pragma once

// Where the running program's file is, so that data installed beside it is found wherever the
// installed copy lives: `cmake --install` puts the programs in <prefix>/bin and their data in
// <prefix>/share/pellumo, and a program asks for "../share/pellumo/..." from its own folder. Run
// from the build folder, nothing is there and callers fall back to the build's own folders.
// Header-only: the game server uses it without the rest of the engine.

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace engine {

// The folder holding the running program's file (symbolic links resolved), or empty when the
// system does not say.
inline std::filesystem::path ProgramDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path();
}

// `relative` taken from `programDir` ("../share/pellumo/questions.json"), normalised, when that
// file or folder exists; nothing otherwise (or when `programDir` is empty).
inline std::optional<std::filesystem::path> InstalledBeside(const std::filesystem::path& programDir,
                                                            std::string_view relative) {
  if (programDir.empty()) return std::nullopt;
  const std::filesystem::path candidate = (programDir / relative).lexically_normal();
  std::error_code ec;
  if (!std::filesystem::exists(candidate, ec)) return std::nullopt;
  return candidate;
}

// The same from the running program's folder.
inline std::optional<std::filesystem::path> InstalledBeside(std::string_view relative) {
  return InstalledBeside(ProgramDir(), relative);
}

}  // namespace engine
