#pragma once

#include <memory>
#include <string>

namespace engine {
class AudioClip;
class EffectsPlayer;
class MusicPlayer;
}  // namespace engine

namespace pellumo {

// One looping music track and any number of overlapping one-shot effects, each gated by its
// persisted switch (PlayerStateManager::IsMusicOn, IsSoundOn). Sounds are loaded by name from
// "Sound/" through the audio cache. Names in use: music "bg"; effects "right", "wrong",
// "getReward".
class SoundManager {
 public:
  static SoundManager& Instance();

  // Creates the two players: the music player (looping, volume 1, not playing) and the effects
  // player (one-shot, volume 1).
  void Setup();

  // Makes the named clip current (a missing one changes nothing) and, with music on, starts it
  // unless that very clip is already playing.
  void PlayMusic(const std::string& name);
  void PlayMusic(std::shared_ptr<engine::AudioClip> music);
  // Resumes: with music on, starts the current clip when it is not playing.
  void PlayMusic();
  std::shared_ptr<engine::AudioClip> GetMusicClip() const;
  void StopMusic();
  bool IsPlayingMusic() const;

  // With sound on, plays the named clip once over whatever is sounding; a missing one is
  // ignored.
  void PlaySound(const std::string& name);
  void StopSounds();

  // Flip the stored switch. Turning music on resumes the track; turning it off stops it.
  void SetMusicEnabled();
  void SetSoundEnabled();

  // The players; null before Setup.
  engine::MusicPlayer* musicAudioSource() const { return musicAudioSource_; }
  engine::EffectsPlayer* soundsAudioSource() const { return soundsAudioSource_; }

 private:
  engine::MusicPlayer* musicAudioSource_ = nullptr;
  engine::EffectsPlayer* soundsAudioSource_ = nullptr;
};

}  // namespace pellumo
