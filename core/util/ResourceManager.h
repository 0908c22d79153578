#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/runtime/Engine.h"
#include "engine/platform/Texture.h"

namespace engine {
class AudioClip;
}  // namespace engine

namespace pellumo {

// The bytes of a packaged file that is neither a picture nor a sound: local tables under
// "Config/" (".bytes", ".txt" or ".json").
struct TextAsset {
  std::string name;   // the path it was asked for
  std::string bytes;  // the file exactly as stored
};

// How a resource type is read from the packaged resources. Specialised for engine::Sprite and
// TextAsset; another type joins the cache by specialising it.
template <typename T>
struct ResourceLoader;

template <>
struct ResourceLoader<engine::Sprite> {
  static std::shared_ptr<engine::Sprite> Load(const std::string& path);
};

template <>
struct ResourceLoader<TextAsset> {
  static std::shared_ptr<TextAsset> Load(const std::string& path);
};

// The run's resource caches: any resource by path, and sound clips by path. The first request
// for a path loads it and keeps the result for the whole run, a missing resource included (kept
// as null, so asking again does not search again). The cached objects belong to the running
// engine (textures must go before their render device), so the caches are one of its systems.
class ResourceManager {
 public:
  static ResourceManager& Instance();

  template <typename T>
  std::shared_ptr<T> GetResource(const std::string& path) {
    Caches& caches = engine::Engine::Get().System<Caches>();
    const Key key{std::type_index(typeid(T)), path};
    if (auto it = caches.resources.find(key); it != caches.resources.end())
      return std::static_pointer_cast<T>(it->second);
    ++caches.loadCount;
    std::shared_ptr<T> loaded = ResourceLoader<T>::Load(path);
    caches.resources.emplace(key, loaded);
    return loaded;
  }

  // The clip at `path` ("Sound/bg"; .ogg, .wav, .mp3 or .flac), or null when there is none.
  std::shared_ptr<engine::AudioClip> GetAudio(const std::string& path);

  // Resources loaded so far (each type and path once), for tests.
  std::size_t loadCount() const;

 private:
  using Key = std::pair<std::type_index, std::string>;
  struct Caches : engine::EngineSystem {
    explicit Caches(engine::EngineContext&) {}
    std::map<Key, std::shared_ptr<void>> resources;
    std::size_t loadCount = 0;
  };
};

}  // namespace pellumo
