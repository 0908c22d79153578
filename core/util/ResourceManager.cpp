/*
 * Supplies the loaders that GetResource calls on a cache miss, plus the sound and counter
 * look-ups. The manager object has no data of its own: the cached resources and the counter live
 * in the engine's Caches system, and clips in its AudioService.
 */
#include "core/util/ResourceManager.h"

#include <fstream>
#include <sstream>

#include "core/boot/Debug.h"
#include "core/boot/SingletonInstance.h"
#include "engine/runtime/Engine.h"
#include "engine/platform/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/services/AudioService.h"

namespace pellumo {

ResourceManager& ResourceManager::Instance() { return SingletonInstance<ResourceManager>::Instance(); }

std::shared_ptr<engine::Sprite> ResourceLoader<engine::Sprite>::Load(const std::string& path) {
  return engine::Engine::Get().resources().GetSprite(path);
}

std::shared_ptr<TextAsset> ResourceLoader<TextAsset>::Load(const std::string& path) {
  auto file = engine::Engine::Get().resources().Find(path, {".bytes", ".txt", ".json"});
  if (!file) return nullptr;
  std::ifstream in(*file, std::ios::binary);
  // The null returned here is cached by GetResource like any result, so a failed read is logged
  // once and not retried during the run.
  if (!in) {
    Debug::LogError("resource cannot be read>>>>>>" + file->string());
    return nullptr;
  }
  std::ostringstream bytes;
  // An empty file still yields an asset, with empty bytes, so callers can tell it from a missing
  // one.
  bytes << in.rdbuf();
  auto asset = std::make_shared<TextAsset>();
  asset->name = path;
  asset->bytes = std::move(bytes).str();
  return asset;
}

// Counts load attempts, including those that gave null; clips from GetAudio are not included.
std::size_t ResourceManager::loadCount() const { return engine::Engine::Get().System<Caches>().loadCount; }

std::shared_ptr<engine::AudioClip> ResourceManager::GetAudio(const std::string& path) {
  // The engine's sound output keeps the clip cache (each path loaded once, misses remembered).
  return engine::Engine::Get().System<engine::AudioService>().GetClip(path);
}

}  // namespace pellumo
