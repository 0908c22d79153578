#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pellumo {

// The client's command line.
struct ClientOptions {
  bool help = false;
  bool headless = false;
  int frames = 1;                 // headless: frames to run before the screenshot
  std::string screenshot;         // headless: PNG to write after the frames
  std::string templatePath;       // show this template instead of the start screen
  std::string dataDir;            // the user data directory (store, logs, keys); empty: XDG default
  std::string serverUrl;          // a remote game server instead of the embedded one
  std::string tourDir;            // headless tour: one PNG per screen
  std::vector<std::string> resourceRoots;
  int width = 0;                  // window size in pixels (0: fit the display)
  int height = 0;
};

struct ParsedOptions {
  ClientOptions options;
  std::string error;  // empty when the command line was understood
};

ParsedOptions ParseClientOptions(const std::vector<std::string>& args);
std::string ClientUsage();

}  // namespace pellumo
