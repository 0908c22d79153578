#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The folder where the game keeps what belongs to this user on this machine: the key-value
// store, logs and keys. $XDG_DATA_HOME/pellumo when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/pellumo. The client's --data flag replaces it as a whole.
std::filesystem::path DefaultUserDataDir();

// Creates `dir` and any missing parents; folders it creates are readable by the owner only
// (0700). Returns the failure text, or an empty string when the folder exists afterwards.
std::string EnsurePrivateDirectory(const std::filesystem::path& dir);

}  // namespace engine
