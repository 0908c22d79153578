#include "engine/platform/MusicPlayer.h"

#include "engine/platform/AudioMixer.h"

namespace engine {

void MusicPlayer::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void MusicPlayer::Play(std::shared_ptr<AudioClip> clip) {
  SetClip(std::move(clip));
  Play();
}

void MusicPlayer::Play() {
  if (!clip_) return;
  if (device_.open && Mix_PlayMusic(clip_->impl_->music, -1) != 0) return;
  playing_ = true;
  paused_ = false;
  ++startCount_;
}

void MusicPlayer::Stop() {
  if (!playing_) return;
  if (device_.open) Mix_HaltMusic();
  playing_ = false;
  paused_ = false;
}

void MusicPlayer::Pause() {
  if (!playing_ || paused_) return;
  if (device_.open) Mix_PauseMusic();
  paused_ = true;
}

void MusicPlayer::Resume() {
  if (!playing_ || !paused_) return;
  if (device_.open) Mix_ResumeMusic();
  paused_ = false;
}

bool MusicPlayer::IsPlaying() const {
  if (!playing_ || paused_) return false;
  // A looping clip only stops when told to; the mixer's view is checked anyway so that a
  // stream that failed mid-way reads as stopped.
  return !device_.open || Mix_PlayingMusic() != 0;
}

}  // namespace engine
