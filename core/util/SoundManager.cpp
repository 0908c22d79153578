/*
 * Plays music and effects through two players borrowed from the engine's AudioService. Setup must
 * run first; until then the pointers are null and the play and stop calls do nothing. Names become
 * paths through AssetPathUtil and clips through ResourceManager, while PlayerStateManager holds
 * the on/off switches.
 */
#include "core/util/SoundManager.h"

#include "core/util/AssetPathUtil.h"
#include "core/state/PlayerStateManager.h"
#include "core/util/ResourceManager.h"
#include "core/boot/SingletonInstance.h"
#include "engine/services/AudioService.h"

namespace pellumo {

SoundManager& SoundManager::Instance() { return SingletonInstance<SoundManager>::Instance(); }

void SoundManager::Setup() {
  // The players belong to the engine's sound output, which lives as long as the scene's root.
  engine::AudioService& audio = engine::Engine::Get().System<engine::AudioService>();
  musicAudioSource_ = &audio.music();
  soundsAudioSource_ = &audio.effects();
}

void SoundManager::PlayMusic(const std::string& name) {
  auto clip = ResourceManager::Instance().GetAudio(AssetPathUtil::GetSound(name));
  if (!clip) return;
  PlayMusic(std::move(clip));
}

void SoundManager::PlayMusic(std::shared_ptr<engine::AudioClip> music) {
  if (!music || !musicAudioSource_) return;
  // Compares clip objects, not names. It must be worked out before the move below, which empties
  // `music`.
  const bool changed = music != musicAudioSource_->Clip();
  // Done even with music off, so that PlayMusic() has a track to start once the switch is turned
  // on.
  if (changed) musicAudioSource_->SetClip(std::move(music));
  // A changed clip is started even if the player still reports playing; an unchanged one is left
  // running instead of restarting.
  if (PlayerStateManager::Instance().IsMusicOn() && (changed || !musicAudioSource_->IsPlaying())) {
    musicAudioSource_->Play();
  }
}

void SoundManager::PlayMusic() {
  if (!musicAudioSource_) return;
  if (PlayerStateManager::Instance().IsMusicOn() && !musicAudioSource_->IsPlaying() && musicAudioSource_->Clip()) {
    musicAudioSource_->Play();
  }
}

std::shared_ptr<engine::AudioClip> SoundManager::GetMusicClip() const {
  return musicAudioSource_ ? musicAudioSource_->Clip() : nullptr;
}

void SoundManager::StopMusic() {
  if (musicAudioSource_ && musicAudioSource_->Clip()) musicAudioSource_->Stop();
}

bool SoundManager::IsPlayingMusic() const {
  return musicAudioSource_ && musicAudioSource_->Clip() && musicAudioSource_->IsPlaying();
}

void SoundManager::PlaySound(const std::string& name) {
  // Tested before the look-up, so with sound off no clip is requested.
  if (!soundsAudioSource_ || !PlayerStateManager::Instance().IsSoundOn()) return;
  auto clip = ResourceManager::Instance().GetAudio(AssetPathUtil::GetSound(name));
  if (clip) soundsAudioSource_->Play(clip);
}

void SoundManager::StopSounds() {
  if (soundsAudioSource_) soundsAudioSource_->StopAll();
}

// Toggles rather than sets: two calls in a row restore the stored switch.
void SoundManager::SetMusicEnabled() {
  PlayerStateManager& state = PlayerStateManager::Instance();
  const bool wasPlaying = IsPlayingMusic();
  state.SetIsMusicOn(!state.IsMusicOn());
  if (state.IsMusicOn() && !wasPlaying) {
    PlayMusic();
  } else if (wasPlaying && !state.IsMusicOn()) {
    StopMusic();
  }
}

// Only flips the switch that PlaySound reads for later effects; cutting off those already sounding
// takes StopSounds.
void SoundManager::SetSoundEnabled() {
  PlayerStateManager& state = PlayerStateManager::Instance();
  state.SetIsSoundOn(!state.IsSoundOn());
}

}  // namespace pellumo
