/*
 * Fixes the user data directory when the engine constructs the system, and creates the store and
 * the vibration object on first request. DeviceId goes through Store, so asking for it creates the
 * store as well. Later changes to options() do not reach an existing instance.
 */
#include "core/state/PlatformServices.h"

#include "core/boot/SingletonInstance.h"
#include "engine/services/DeviceIdentity.h"
#include "engine/platform/Haptics.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/UserDataDir.h"

namespace pellumo {

PlatformServices::Options& PlatformServices::options() { return SingletonInstance<Options>::Instance(); }

PlatformServices& PlatformServices::Get() { return engine::Engine::Get().System<PlatformServices>(); }

PlatformServices::PlatformServices(engine::EngineContext&)
    : dataDir_(options().dataDir.empty() ? engine::DefaultUserDataDir() : options().dataDir) {}

// Defined here because unique_ptr needs the complete Haptics and KeyValueStore types to delete
// them.
PlatformServices::~PlatformServices() = default;

engine::KeyValueStore& PlatformServices::Store() {
  if (!store_) store_ = std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::FileIn(dataDir_));
  return *store_;
}

std::string PlatformServices::DeviceId() { return engine::DeviceIdentity::Get(Store()); }

engine::Haptics& PlatformServices::Haptic() {
  if (!haptics_) haptics_ = std::make_unique<engine::Haptics>();
  return *haptics_;
}

}  // namespace pellumo
