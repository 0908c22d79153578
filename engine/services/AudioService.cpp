/*
 * Chooses the audio driver at construction, then serves clips by path through a cache that also
 * holds failed lookups.
 */
#include "engine/services/AudioService.h"

#include <cstdlib>

#include "engine/resources/Resources.h"

namespace engine {

AudioSystem::Options AudioService::OptionsFor(const EngineContext& engine) {
  AudioSystem::Options options;
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  // A variable that is set but empty counts as unset here.
  if (engine.headless() && (chosen == nullptr || *chosen == '\0')) options.driver = "dummy";
  return options;
}

AudioService::AudioService(EngineContext& engine) : engine_(engine), audio_(OptionsFor(engine)) {}

std::shared_ptr<AudioClip> AudioService::GetClip(std::string_view path) {
  // The map's transparent comparator finds a string_view without building a std::string.
  if (auto it = clips_.find(path); it != clips_.end()) return it->second;
  std::shared_ptr<AudioClip> clip;
  if (auto file = engine_.resources().Find(path, {".ogg", ".wav", ".mp3", ".flac"})) {
    clip = audio_.LoadClip(*file);
  }
  clips_.emplace(std::string(path), clip);
  return clip;
}

}  // namespace engine
