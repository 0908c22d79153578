/*
 * Encodes interleaved float samples into a WAV or an Ogg Vorbis file. WriteWav puts down a header
 * computed from the sample count and then each sample as 16 bits. WriteOgg feeds the samples to
 * the Vorbis encoder in chunks, gathers the packets it gives back into Ogg pages and writes those
 * out. Single writes are not tested: both methods ask the stream's error flag once at the end.
 */
#include "tools/sound/AudioFile.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace pellumo::tools {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void Put16(std::FILE* f, uint16_t v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

}  // namespace

std::string AudioFile::WriteWav(const std::string& path, const std::vector<float>& samples,
                                int channels, int rate) {
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) return "cannot write " + path;
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f.get());
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36.
  Put32(f.get(), 36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f.get());
  Put32(f.get(), 16);
  Put16(f.get(), 1);  // PCM
  Put16(f.get(), static_cast<uint16_t>(channels));
  Put32(f.get(), static_cast<uint32_t>(rate));
  // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
  Put32(f.get(), static_cast<uint32_t>(rate * channels * 2));
  Put16(f.get(), static_cast<uint16_t>(channels * 2));
  Put16(f.get(), 16);
  std::fwrite("data", 1, 4, f.get());
  Put32(f.get(), dataBytes);
  for (float s : samples) {
    // Without the clamp a sample of 1.5 would become 49151 and wrap to a negative 16-bit value.
    // Scaling by 32767 keeps +1 in range, so -1 maps to -32767.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put16(f.get(), static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return std::ferror(f.get()) ? "error writing " + path : "";
}

std::string AudioFile::WriteOgg(const std::string& path, const std::vector<float>& samples,
                                int channels, int rate) {
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) return "cannot write " + path;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) {
    vorbis_info_clear(&vi);
    return "the Vorbis encoder refused " + std::to_string(channels) + " channels at " +
           std::to_string(rate) + " Hz";
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "pellumo-sound");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x50454C4C);  // any serial number; fixed so builds are reproducible
  ogg_page og;
  ogg_packet op;
  auto writePage = [&] {
    std::fwrite(og.header, 1, static_cast<std::size_t>(og.header_len), f.get());
    std::fwrite(og.body, 1, static_cast<std::size_t>(og.body_len), f.get());
  };
  {
    // A Vorbis stream opens with these three packets in this order, and the flush closes their
    // last page early so that audio starts on a new one.
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &og) != 0) writePage();
  }
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  const std::size_t chunk = 4096;
  std::size_t done = 0;
  bool eos = false;
  while (!eos) {
    const std::size_t n = std::min(chunk, frames - done);
    // Writing 0 samples tells the encoder that the input is over; it then releases its last blocks
    // and flags the final packet, whose page ends the outer loop. Empty input comes straight here.
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) {
          // Goes from interleaved to one array per channel: in stereo, frame 5 of channel 1 is
          // samples[11].
          buffer[c][i] = samples[(done + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        }
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          writePage();
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // vorbis_info is cleared last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::ferror(f.get()) ? "error writing " + path : "";
}

}  // namespace pellumo::tools
