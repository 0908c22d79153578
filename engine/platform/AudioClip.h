#pragma once

#include <memory>
#include <string>

namespace engine {

// A sound loaded by an AudioSystem (WAV, OGG, FLAC, MP3 …), playable by both its music
// player (streamed from the encoded bytes) and its effects player (decoded in full on first
// use). Shared: the resource cache and the players hold it by shared_ptr.
class AudioClip {
 public:
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // The file path or the name given with the bytes.
  const std::string& Name() const;


 private:
  struct Impl;  // the mixer's objects; defined where SDL_mixer is visible
  friend class AudioSystem;
  friend class MusicPlayer;
  friend class EffectsPlayer;
  friend struct AudioDevice;
  explicit AudioClip(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
