#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/ClientOptions.h"
#include "engine/base/Result.h"

namespace engine {
class Engine;
}
namespace pellumo::server {
class EmbeddedServer;
}

namespace pellumo {

class DesktopHost;

// The game as a program: the user data directory, the settings, the host, the game server (the
// embedded one on a loopback port unless a remote URL is given), the engine with every layer's
// components registered, and the game scene. Tests and the tour boot it the same way.
class GameApp {
 public:
  struct Options {
    bool headless = false;
    std::filesystem::path dataDir;  // empty: the XDG default
    std::string serverUrl;          // empty: start the embedded server
    bool debug = false;
    int width = 0, height = 0;
    std::vector<std::filesystem::path> resourceRoots;
  };

  static engine::Result<std::unique_ptr<GameApp>> Boot(const Options& options);
  ~GameApp();

  engine::Engine& engine() { return *engine_; }
  const std::string& serverUrl() const { return serverUrl_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  DesktopHost& host() { return *host_; }
  server::EmbeddedServer* embeddedServer() { return embedded_.get(); }

  // The game's scene (Main and the UI layer); its first frame starts the managers and the
  // startup screen.
  engine::Status StartScene();

 private:
  GameApp() = default;

  std::filesystem::path dataDir_;
  std::string serverUrl_;
  std::unique_ptr<server::EmbeddedServer> embedded_;
  std::shared_ptr<DesktopHost> host_;
  std::unique_ptr<engine::Engine> engine_;
};

// Registers every layer's template components and panel classes.
void RegisterAllComponents();

}  // namespace pellumo
