#pragma once

#include "engine/platform/AudioClip.h"
#include "engine/platform/EffectsPlayer.h"
#include "engine/platform/MusicPlayer.h"

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// The sound output: opens the audio device through SDL_mixer and owns the music player and
// the effects player. When no device opens (no sound card, no sound server, a headless
// machine) it stays silent: clips still load and players keep their state, nothing sounds.
// Tests and CI run it with SDL's "dummy" driver, which consumes the mixed sound like a device
// would but sends it nowhere.
//
// One AudioSystem at a time (the mixer is process-wide); clips may outlive it.
class AudioSystem {
 public:
  struct Options {
    // SDL audio driver to use ("dummy", "pulseaudio", "alsa" …); empty lets SDL choose,
    // honouring SDL_AUDIODRIVER. Applies only when SDL's audio is not started already.
    std::string driver;
    int frequency = 44100;  // samples per second
    int channels = 16;      // effect channels at the start; more are added on demand
  };

  AudioSystem();
  explicit AudioSystem(Options options);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  bool Silent() const;
  // Why the device did not open, when Silent().
  const std::string& Problem() const;

  // Null when the file is missing, unreadable or (with a device) not a sound it can play.
  std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file);
  std::shared_ptr<AudioClip> ClipFromBytes(std::string bytes, std::string name);

  MusicPlayer& Music() { return *music_; }
  EffectsPlayer& Effects() { return *effects_; }

 private:
  std::shared_ptr<AudioDevice> device_;
  std::unique_ptr<MusicPlayer> music_;
  std::unique_ptr<EffectsPlayer> effects_;
};

}  // namespace engine
