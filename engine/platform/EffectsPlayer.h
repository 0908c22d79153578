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
  // Clips handed to Play() since the player was made, whether or not they could sound (without
  // a device none can), so callers' requests can be observed on a silent machine too.
  int RequestCount() const { return requestCount_; }

 private:
  friend class AudioSystem;
  explicit EffectsPlayer(AudioDevice& device) : device_(device) {}

  AudioDevice& device_;
  int requestCount_ = 0;
};

}  // namespace engine
