#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Engine.h"

namespace engine {
class AudioSystem;
class Haptics;
class HttpClient;
class KeyValueStore;
class UrlOpener;
}  // namespace engine

namespace pellumo {

// The platform services the application core and the host use, one set per engine: the
// player's key-value store in the user data directory, sound output, HTTP (polled at the start
// of every frame), the URL opener and vibration. Each is opened on first use and closed with
// the engine, after the scene.
class PlatformServices : public engine::EngineSystem {
 public:
  struct Options {
    // The user data directory (store, logs, settings); empty: engine::DefaultUserDataDir().
    std::filesystem::path dataDir;
    // SDL audio driver; empty lets SDL choose.
    std::string audioDriver;
  };
  // Read when an engine's services are made; set them before the scene starts.
  static Options& options();

  // The services of the running engine; asserts that an engine exists.
  static PlatformServices& Get();

  explicit PlatformServices(engine::Engine& engine);
  ~PlatformServices() override;

  const std::filesystem::path& DataDir() const { return dataDir_; }
  engine::KeyValueStore& Store();
  // This installation's identifier, kept in the store (registration and the "tk" header).
  std::string DeviceId();
  engine::AudioSystem& Audio();
  engine::HttpClient& Http();
  // The engine's opener: it records instead of launching when the engine is headless.
  engine::UrlOpener& Urls();
  engine::Haptics& Haptic();

 private:
  engine::Engine& engine_;
  std::filesystem::path dataDir_;
  std::unique_ptr<engine::KeyValueStore> store_;
  std::unique_ptr<engine::AudioSystem> audio_;
  std::unique_ptr<engine::HttpClient> http_;
  std::unique_ptr<engine::Haptics> haptics_;
  engine::FrameLoop::HookId pollHook_ = 0;
};

}  // namespace pellumo
