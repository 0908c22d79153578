/*
 * Opens the platform services lazily and owns them for one engine. Each accessor makes its object
 * on first call and returns the same one later. The store lives in the data folder, and the first
 * HTTP use also adds a frame hook that keeps requests moving.
 */
#include "core/PlatformServices.h"

#include "engine/services/AudioSystem.h"
#include "engine/services/DeviceIdentity.h"
#include "engine/services/Haptics.h"
#include "engine/services/HttpClient.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/UrlOpener.h"
#include "engine/services/UserDataDir.h"

namespace pellumo {

PlatformServices::Options& PlatformServices::options() {
  static Options options;
  return options;
}

PlatformServices& PlatformServices::Get() { return engine::Engine::Get().System<PlatformServices>(); }

// Only the data folder is fixed here; the audio driver is read later, on the first Audio call.
PlatformServices::PlatformServices(engine::Engine& engine)
    : engine_(engine), dataDir_(options().dataDir.empty() ? engine::DefaultUserDataDir() : options().dataDir) {}

PlatformServices::~PlatformServices() {
  // The hook captures this and uses http_, so it must go before the members are destroyed; 0 means
  // none was added.
  if (pollHook_ != 0) engine_.loop().Remove(pollHook_);
}

engine::KeyValueStore& PlatformServices::Store() {
  if (!store_) {
    // The store makes its folder owner-only and its file 0600: it holds the access token.
    store_ = std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::FileIn(dataDir_));
  }
  return *store_;
}

std::string PlatformServices::DeviceId() { return engine::DeviceIdentity::Get(Store()); }

engine::AudioSystem& PlatformServices::Audio() {
  if (!audio_) {
    engine::AudioSystem::Options o;
    o.driver = options().audioDriver;
    audio_ = std::make_unique<engine::AudioSystem>(o);
  }
  return *audio_;
}

engine::HttpClient& PlatformServices::Http() {
  if (!http_) {
    http_ = std::make_unique<engine::HttpClient>();
    // Inside the creation branch, so exactly one poll hook exists however often Http is called.
    pollHook_ = engine_.loop().Add(engine::FrameStage::kServices, [this] { http_->Poll(); });
  }
  return *http_;
}

engine::UrlOpener& PlatformServices::Urls() { return engine_.System<engine::UrlOpener>(); }

engine::Haptics& PlatformServices::Haptic() {
  if (!haptics_) haptics_ = std::make_unique<engine::Haptics>();
  return *haptics_;
}

}  // namespace pellumo
