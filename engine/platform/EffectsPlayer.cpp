#include "engine/platform/EffectsPlayer.h"

#include "engine/platform/AudioMixer.h"

#include <algorithm>

namespace engine {
namespace {

// Enough for any burst the game makes; past it the extra effects are dropped.
constexpr int kMaxChannels = 256;

}  // namespace

bool EffectsPlayer::Play(const std::shared_ptr<AudioClip>& clip) {
  if (!clip) return false;
  ++requestCount_;
  if (!device_.open) return false;
  Mix_Chunk* chunk = clip->impl_->Chunk();
  if (chunk == nullptr) return false;
  int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel < 0 && device_.channels < kMaxChannels) {
    // Every channel is busy: add some rather than drop the sound.
    device_.channels = Mix_AllocateChannels(std::min(kMaxChannels, device_.channels * 2));
    channel = Mix_PlayChannel(-1, chunk, 0);
  }
  return channel >= 0;
}

void EffectsPlayer::StopAll() {
  if (device_.open) Mix_HaltChannel(-1);
}

int EffectsPlayer::PlayingCount() const { return device_.open ? Mix_Playing(-1) : 0; }

}  // namespace engine
