#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Result.h"

namespace engine {

// CPU pixels, 8-bit RGBA, rows top to bottom, not premultiplied.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}

  bool empty() const { return width <= 0 || height <= 0; }
  Color At(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  void Set(int x, int y, Color c) {
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
  }
  // Draws `src` at (x, y) with source-over blending, clipped to this bitmap.
  void Blend(const Bitmap& src, int x, int y, Colorf tint = Colorf::White());
  // A grey (luminance) copy with the same alpha.
  Bitmap Grayscale() const;
};

// Decodes a PNG or JPEG file, or bytes of one.
Result<Bitmap> DecodeImageFile(const std::filesystem::path& path);
Result<Bitmap> DecodeImageBytes(const void* data, size_t size);
// Writes a PNG.
Status SavePng(const Bitmap& bitmap, const std::filesystem::path& path);

// Frees what the decoder keeps for the calling thread (the text of its last error). A thread of
// our own that decoded pictures calls it before it ends; the main thread's is freed at exit.
void ReleaseDecoderThreadState();
// A resized copy (bilinear).
Bitmap Resize(const Bitmap& src, int width, int height);

}  // namespace engine
