/*
 * Manages a clip's mixer objects, decoding the effect chunk from the encoded bytes on first
 * demand.
 */
#include "engine/platform/AudioClip.h"

#include "engine/platform/AudioMixer.h"

#include "engine/base/Log.h"

namespace engine {

AudioClip::AudioClip(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AudioClip::~AudioClip() = default;

const std::string& AudioClip::Name() const { return impl_->name; }

AudioClip::Impl::~Impl() {
  // Freeing a chunk or a stream that is sounding stops it first.
  if (chunk != nullptr) Mix_FreeChunk(chunk);
  // The destructor body runs before the members go, so the bytes this stream reads and the open
  // device both still exist here.
  if (music != nullptr) Mix_FreeMusic(music);
}

Mix_Chunk* AudioClip::Impl::Chunk() {
  // chunkFailed keeps a bad clip from being decoded and logged again at every play.
  if (chunk == nullptr && !chunkFailed && device->open) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    chunk = Mix_LoadWAV_RW(rw, 1);
    if (chunk == nullptr) {
      chunkFailed = true;
      Log::Warning("audio: cannot decode " + name + ": " + Mix_GetError());
    }
  }
  return chunk;
}

}  // namespace engine
