#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/runtime/Engine.h"

namespace engine {
class Haptics;
class KeyValueStore;
}  // namespace engine

namespace pellumo {

// The per-user platform services of the application core and the host, one set per engine: the
// user data directory, the player's key-value store in it, this installation's identifier and
// vibration. Each is opened on first use and closed with the engine, after the scene. (Sound,
// HTTP and the URL opener are the engine's own systems: AudioService, HttpService, UrlOpener.)
class PlatformServices : public engine::EngineSystem {
 public:
  struct Options {
    // The user data directory (store, logs, settings); empty: engine::DefaultUserDataDir().
    std::filesystem::path dataDir;
  };
  // Read when an engine's services are made; set them before the scene starts. A single
  // instance, cleared by ResetSingletons.
  static Options& options();

  // The services of the running engine; asserts that an engine exists.
  static PlatformServices& Get();

  explicit PlatformServices(engine::EngineContext& engine);
  ~PlatformServices() override;

  const std::filesystem::path& DataDir() const { return dataDir_; }
  // The store makes its folder owner-only and its file 0600: it holds the access token.
  engine::KeyValueStore& Store();
  // This installation's identifier, kept in the store (registration and the "tk" header).
  std::string DeviceId();
  engine::Haptics& Haptic();

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<engine::KeyValueStore> store_;
  std::unique_ptr<engine::Haptics> haptics_;
};

}  // namespace pellumo
