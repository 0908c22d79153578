/*
 * Blends, greys and resizes RGBA pixels on the CPU. Blend changes its own bitmap in place, while
 * Grayscale and Resize leave their source alone and return a new one. Since colour is not
 * premultiplied, blending has to weight it by alpha and divide the weight out again.
 */
#include "engine/platform/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Bitmap::Blend(const Bitmap& src, int x, int y, Colorf tint) {
  // The overlap in this bitmap's coordinates; with x = -3, x0 is 0 and reading starts at source
  // column 3.
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(width, x + src.width), y1 = std::min(height, y + src.height);
  float tr = tint.r, tg = tint.g, tb = tint.b, ta = tint.a;
  for (int py = y0; py < y1; ++py) {
    const uint8_t* s = &src.pixels[(static_cast<size_t>(py - y) * src.width + (x0 - x)) * 4];
    uint8_t* d = &pixels[(static_cast<size_t>(py) * width + x0) * 4];
    for (int px = x0; px < x1; ++px, s += 4, d += 4) {
      float sa = s[3] / 255.0f * ta;
      // Skipping transparent pixels also keeps oa above zero for the division in mix.
      if (sa <= 0) continue;
      float da = d[3] / 255.0f;
      // White at alpha 0.5 over black at alpha 0.5 gives oa 0.75 and colour 0.5 / 0.75, about 170.
      float oa = sa + da * (1 - sa);
      auto mix = [&](float sc, uint8_t dc) {
        float out = (sc * sa + dc / 255.0f * da * (1 - sa)) / oa;
        return static_cast<uint8_t>(std::lround(std::clamp(out, 0.0f, 1.0f) * 255));
      };
      d[0] = mix(s[0] / 255.0f * tr, d[0]);
      d[1] = mix(s[1] / 255.0f * tg, d[1]);
      d[2] = mix(s[2] / 255.0f * tb, d[2]);
      d[3] = static_cast<uint8_t>(std::lround(oa * 255));
    }
  }
}

Bitmap Bitmap::Grayscale() const {
  Bitmap out = *this;
  // Written as i + 3 < size so that an empty buffer cannot wrap the unsigned arithmetic. The
  // weights add up to 1, so greys keep their value.
  for (size_t i = 0; i + 3 < out.pixels.size(); i += 4) {
    auto l = static_cast<uint8_t>(
        std::lround(0.299 * out.pixels[i] + 0.587 * out.pixels[i + 1] + 0.114 * out.pixels[i + 2]));
    out.pixels[i] = out.pixels[i + 1] = out.pixels[i + 2] = l;
  }
  return out;
}

Bitmap Resize(const Bitmap& src, int width, int height) {
  Bitmap out(width, height);
  if (src.empty() || width <= 0 || height <= 0) return out;
  float sx = static_cast<float>(src.width) / width, sy = static_cast<float>(src.height) / height;
  for (int y = 0; y < height; ++y) {
    // Maps pixel centres to pixel centres. Shrinking 4 rows to 2, row 0 samples at 0.5, midway
    // between source rows 0 and 1. Enlarging 2 to 4, row 0 would land at -0.25 and is clamped to
    // the edge.
    float fy = std::clamp((y + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(src.height - 1));
    int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, src.height - 1);
    float ty = fy - y0;
    for (int x = 0; x < width; ++x) {
      float fx = std::clamp((x + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(src.width - 1));
      int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, src.width - 1);
      float tx = fx - x0;
      uint8_t* d = &out.pixels[(static_cast<size_t>(y) * width + x) * 4];
      for (int ch = 0; ch < 4; ++ch) {
        auto at = [&](int px, int py) { return static_cast<float>(src.pixels[(static_cast<size_t>(py) * src.width + px) * 4 + ch]); };
        float top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
        float bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
        d[ch] = static_cast<uint8_t>(std::lround(top * (1 - ty) + bottom * ty));
      }
    }
  }
  return out;
}

}  // namespace engine
