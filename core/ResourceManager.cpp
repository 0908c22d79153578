/*
 * Loads sprites, text assets and audio clips by resource path through the engine's resource
 * lookup. Sprites come straight from the engine and text is read from disk on each call, while
 * clips are kept in a cache that belongs to the running engine.
 */
#include "core/ResourceManager.h"

#include <fstream>
#include <sstream>

#include "core/Debug.h"
#include "core/PlatformServices.h"
#include "core/SingletonInstance.h"
#include "engine/app/Engine.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/services/AudioSystem.h"

namespace pellumo {

ResourceManager& ResourceManager::Instance() { return SingletonInstance<ResourceManager>::Instance(); }

std::shared_ptr<engine::Sprite> ResourceLoader<engine::Sprite>::Load(const std::string& path) {
  return engine::Engine::Get().resources().GetSprite(path);
}

std::shared_ptr<TextAsset> ResourceLoader<TextAsset>::Load(const std::string& path) {
  auto file = engine::Engine::Get().resources().Find(path, {".bytes", ".txt", ".json"});
  // A missing file gives null without a log line; one that exists but cannot be opened is logged
  // as well.
  if (!file) return nullptr;
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    Debug::LogError("resource cannot be read>>>>>>" + file->string());
    return nullptr;
  }
  std::ostringstream bytes;
  // For an empty file this sets the output stream's failbit, yet str() still works, so the caller
  // gets an asset with no bytes and not null.
  bytes << in.rdbuf();
  auto asset = std::make_shared<TextAsset>();
  asset->name = path;
  asset->bytes = std::move(bytes).str();
  return asset;
}

std::size_t ResourceManager::loadCount() const { return engine::Engine::Get().System<Caches>().loadCount; }

std::shared_ptr<engine::AudioClip> ResourceManager::GetAudio(const std::string& path) {
  Caches& caches = engine::Engine::Get().System<Caches>();
  if (auto it = caches.audios.find(path); it != caches.audios.end()) return it->second;
  ++caches.loadCount;
  std::shared_ptr<engine::AudioClip> clip;
  if (auto file = engine::Engine::Get().resources().Find(path, {".ogg", ".wav", ".mp3", ".flac"})) {
    clip = PlatformServices::Get().Audio().LoadClip(*file);
  }
  // A null clip is cached too, so a missing path is searched once and counted once in loadCount.
  caches.audios.emplace(path, clip);
  return clip;
}

}  // namespace pellumo
