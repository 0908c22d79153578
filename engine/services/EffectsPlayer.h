#pragma once

#include <memory>

namespace engine {

class AudioClip;
struct AudioDevice;

// Plays sound effects once each, any number at a time over one another (mixer channels are
// added when all are busy). Without a sound device it plays nothing and reports none playing.
class EffectsPlayer {
 public:
  // Starts `clip` once; false when it cannot be played (no device, undecodable clip).
  bool Play(const std::shared_ptr<AudioClip>& clip);
  // Stops every effect that is sounding.
  void StopAll();
  // How many effects are sounding now.
  int PlayingCount() const;

 private:
  friend class AudioSystem;
  explicit EffectsPlayer(AudioDevice& device) : device_(device) {}

  AudioDevice& device_;
};

}  // namespace engine
