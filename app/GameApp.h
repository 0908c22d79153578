#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
class IHostActivity;

// The game as a program: the user data directory, the settings, the host, the game server (the
// embedded one on a loopback port unless a remote URL is given), the engine with the layers'
// components registered, and the game scene. The program, the tour, the benchmarks and every
// client test fixture boot it here; the options say where they differ.
//
// Boot starts from a fresh process state (it clears every single instance first), so a test may
// boot again on the same data directory, as a later launch of the same installation would.
class GameApp {
 public:
  // The layers whose template components and panel classes are registered. Each includes the
  // ones before it; kAll is the game.
  enum class Layers {
    kCore,   // the application core alone: no request pipeline is made
    kHost,   // and the host layer's panels
    kModes,  // and the reward widgets and the game modes
    kAll,    // and the startup screen and the hub
  };

  struct Options {
    bool headless = false;
    std::filesystem::path dataDir;  // empty: the XDG default
    // The game server's base URL. Empty: the embedded server, started on the data directory
    // (sharing its key file), unless `embeddedServer` is false, which leaves every empty base of
    // the settings without a server (the layers below the request pipeline need none).
    std::string serverUrl;
    bool embeddedServer = true;
    bool debug = false;
    int width = 0, height = 0;
    // The resource folders; empty: the game's own. `extraResourceRoots` are searched before
    // them (a test's own templates standing in for the game's).
    std::vector<std::filesystem::path> resourceRoots;
    std::vector<std::filesystem::path> extraResourceRoots;
    // The host application. Null: the desktop host of this installation (keys as the settings,
    // the environment or the embedded server's key file give them; the analytics log in the
    // data directory) with the desktop advertising, offer-wall and social stand-ins. A host of
    // the caller's instead gets none of those stand-ins.
    std::shared_ptr<IHostActivity> host;
    // The wall clock held at this moment (from Boot on; the clock is the process's, so it stays
    // pinned until someone resets it). Unset: the clock as it is.
    std::optional<std::chrono::system_clock::time_point> pinnedClock;
    // The embedded server's rules file (a JSON file of server settings) and its clock (Unix
    // seconds); empty: the shipped rules and the system clock.
    std::filesystem::path serverRulesFile;
    std::function<std::int64_t()> serverClock;
    Layers layers = Layers::kAll;
    // The scene's first frame shows the startup screen; false shows nothing (tests show what
    // they need).
    bool showFirstScreen = true;
  };

  static engine::Result<std::unique_ptr<GameApp>> Boot(const Options& options);
  ~GameApp();

  engine::Engine& engine() { return *engine_; }
  const std::string& serverUrl() const { return serverUrl_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  IHostActivity& host() { return *host_; }
  // The desktop host when Boot made it, else null.
  DesktopHost* desktopHost() { return desktopHost_; }
  server::EmbeddedServer* embeddedServer() { return embedded_.get(); }

  // The game's scene (Main and the UI layer); its first frame starts the managers and (unless
  // the options said not to) the startup screen.
  engine::Status StartScene();

  // Whether a request is on its way (a send of the request pipeline, or any other transfer of
  // the engine's HTTP client), or a battle's socket is open. A headless run on the virtual clock lets real time pass while
  // this holds, so the server's answers come in on schedule.
  static bool RequestsInFlight();

 private:
  GameApp() = default;

  std::filesystem::path dataDir_;
  std::string serverUrl_;
  std::unique_ptr<server::EmbeddedServer> embedded_;
  std::shared_ptr<IHostActivity> host_;
  DesktopHost* desktopHost_ = nullptr;
  std::unique_ptr<engine::Engine> engine_;
};

// Registers the template components and panel classes of the layers up to `layers`.
void RegisterAllComponents(GameApp::Layers layers = GameApp::Layers::kAll);

}  // namespace pellumo
