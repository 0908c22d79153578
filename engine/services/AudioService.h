#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/context/EngineContext.h"
#include "engine/platform/AudioSystem.h"

namespace engine {

// The engine's sound: the audio system and its players, and the cache of sound clips by
// resource path ("Sound/bg" finds Sound/bg.ogg, .wav, .mp3 or .flac in the resource roots).
// Each path is loaded once; a missing or unplayable one is remembered as null and not looked
// for again. A headless engine uses SDL's silent "dummy" driver unless SDL_AUDIODRIVER says
// otherwise, so tours and tests never reach a real sound card.
class AudioService final : public EngineSystem {
 public:
  explicit AudioService(EngineContext& engine);

  AudioSystem& audio() { return audio_; }
  MusicPlayer& music() { return audio_.Music(); }
  EffectsPlayer& effects() { return audio_.Effects(); }

  std::shared_ptr<AudioClip> GetClip(std::string_view path);

 private:
  static AudioSystem::Options OptionsFor(const EngineContext& engine);

  EngineContext& engine_;
  AudioSystem audio_;
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
};

}  // namespace engine
