/*
 * Starts SDL audio and the mixer, builds clips from encoded bytes and tears the mixer down once
 * its last user is gone. The system and its clips share one AudioDevice by shared_ptr, and the
 * players refer to the same object. A failed start leaves that device closed with its problem text
 * set, and the other methods go by its open flag.
 */
#include "engine/platform/AudioSystem.h"

#include "engine/base/Log.h"
#include "engine/platform/AudioMixer.h"

#include <SDL.h>

#include <cassert>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

bool gSystemAlive = false;

}  // namespace

AudioDevice::~AudioDevice() {
  // A device that never opened has already undone its partial start in the constructor.
  if (!open) return;
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioSystem::AudioSystem() : AudioSystem(Options{}) {}

AudioSystem::AudioSystem(Options options) : device_(std::make_shared<AudioDevice>()) {
  assert(!gSystemAlive && "only one AudioSystem may exist at a time: the mixer is process-wide");
  gSystemAlive = true;

  if (!options.driver.empty()) {
    // An explicit choice must beat SDL_AUDIODRIVER, which only an override hint does.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, options.driver.c_str(), SDL_HINT_OVERRIDE);
  }
  const bool sdlStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // The override served only the init call above; resetting it keeps this choice from leaking into
  // later audio starts.
  if (!options.driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!sdlStarted) {
    device_->problem = std::string("no audio driver: ") + SDL_GetError();
  } else {
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC);
    // Stereo, mixed 1024 sample frames at a time: about 23 ms of sound at 44100 Hz.
    if (Mix_OpenAudio(options.frequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      device_->problem = std::string("no audio device: ") + Mix_GetError();
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
      device_->open = true;
      device_->channels = Mix_AllocateChannels(options.channels);
    }
  }
  if (!device_->open) Log::Warning("audio: " + device_->problem + "; playing silently");

  // The players keep a reference to the device, which stays valid because device_ is declared
  // before them and so destroyed after them.
  music_.reset(new MusicPlayer(*device_));
  effects_.reset(new EffectsPlayer(*device_));
}

AudioSystem::~AudioSystem() {
  // A surviving clip keeps the mixer open, so dropping device_ would not by itself stop the
  // effects still sounding.
  music_->SetClip(nullptr);
  effects_->StopAll();
  gSystemAlive = false;
}

bool AudioSystem::Silent() const { return !device_->open; }

const std::string& AudioSystem::Problem() const { return device_->problem; }

std::shared_ptr<AudioClip> AudioSystem::LoadClip(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return nullptr;
  return ClipFromBytes(std::move(bytes), file.string());
}

std::shared_ptr<AudioClip> AudioSystem::ClipFromBytes(std::string bytes, std::string name) {
  auto impl = std::make_unique<AudioClip::Impl>();
  impl->device = device_;
  impl->name = std::move(name);
  // The bytes must be in place before the stream opens: SDL_RWFromConstMem does not copy them.
  // Impl lives on the heap, so handing its pointer to the clip leaves the buffer where it is.
  impl->bytes = std::move(bytes);
  if (device_->open) {
    // Opening the stream checks that the bytes are a sound the mixer can play.
    SDL_RWops* rw = SDL_RWFromConstMem(impl->bytes.data(), static_cast<int>(impl->bytes.size()));
    impl->music = Mix_LoadMUS_RW(rw, 1);
    if (impl->music == nullptr) {
      Log::Warning("audio: cannot play " + impl->name + ": " + Mix_GetError());
      return nullptr;
    }
  }
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(impl)));
}

}  // namespace engine
