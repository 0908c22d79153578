#pragma once
// Writes rendered samples as the files the game's mixer plays: 16-bit PCM WAV, or Ogg Vorbis
// (quality about 0.5, roughly 128 kbit/s stereo) for the longer music.

#include <string>
#include <vector>

namespace pellumo::tools {

class AudioFile {
 public:
  // `samples` are interleaved, in [-1, 1]. Both return "" on success or what went wrong.
  static std::string WriteWav(const std::string& path, const std::vector<float>& samples,
                              int channels, int rate);
  static std::string WriteOgg(const std::string& path, const std::vector<float>& samples,
                              int channels, int rate);
};

}  // namespace pellumo::tools
