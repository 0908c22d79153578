#pragma once

// Private to the audio files of engine/platform: the SDL_mixer objects behind AudioSystem,
// AudioClip and the two players. Nothing outside those files includes this header.

#include "engine/platform/AudioClip.h"

#include <SDL_mixer.h>

#include <memory>
#include <string>

namespace engine {

// The opened mixer, shared by the system and every clip so that the mixer closes only after
// the last of them is gone (a clip freed after Mix_CloseAudio would touch freed state).
struct AudioDevice {
  bool open = false;
  std::string problem;
  int channels = 0;

  AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  ~AudioDevice();
};

struct AudioClip::Impl {
  std::shared_ptr<AudioDevice> device;
  std::string name;
  std::string bytes;              // the encoded file; Mix_Music streams from it
  Mix_Music* music = nullptr;     // made at load when a device is open
  Mix_Chunk* chunk = nullptr;     // decoded on the first effect play
  bool chunkFailed = false;

  ~Impl();
  Mix_Chunk* Chunk();
};

}  // namespace engine
