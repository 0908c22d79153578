#pragma once

#include <memory>

namespace engine {

class AudioClip;
struct AudioDevice;

// The one music player: plays its clip in a loop until stopped. Without a sound device it
// keeps the same state (clip, playing, paused) and plays nothing, so the game behaves the
// same with and without sound.
class MusicPlayer {
 public:
  // Makes `clip` current; a change of clip stops what was playing. Null clears it.
  void SetClip(std::shared_ptr<AudioClip> clip);
  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }

  // Starts the current clip from its beginning, looping; nothing without a clip.
  void Play();
  void Play(std::shared_ptr<AudioClip> clip);
  void Stop();
  // Pause keeps the position; Resume continues from it. Resume on a stopped player does
  // nothing.
  void Pause();
  void Resume();
  // True while a clip is playing and not paused.
  bool IsPlaying() const;
  // Times playback was started from the beginning since the player was made, with or without a
  // sound device: a restart of the track shows here even when nothing is heard.
  int StartCount() const { return startCount_; }

 private:
  friend class AudioSystem;
  explicit MusicPlayer(AudioDevice& device) : device_(device) {}

  AudioDevice& device_;
  std::shared_ptr<AudioClip> clip_;
  bool playing_ = false;
  bool paused_ = false;
  int startCount_ = 0;
};

}  // namespace engine
