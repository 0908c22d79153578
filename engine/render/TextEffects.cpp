/*
 * Builds text outlines and shadows from coverage masks, which hold one float from 0 to 1 per
 * pixel, row after row. Coverage takes a mask from a bitmap's alpha, Dilate grows it, Blur softens
 * it and Paint lays it into a bitmap in one colour. Pixels are found by index alone, so the sizes
 * passed along, and the target of Paint, must match the bitmap the mask came from.
 */
#include "engine/render/TextEffects.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::vector<float> TextEffects::Coverage(const Bitmap& bitmap) {
  std::vector<float> mask(static_cast<size_t>(bitmap.width) * bitmap.height);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = bitmap.pixels[i * 4 + 3] / 255.0f;
  return mask;
}

std::vector<float> TextEffects::Dilate(const std::vector<float>& mask, int width, int height, float radius) {
  if (radius <= 0) return mask;
  // Starting from a copy covers the pen's centre, which is why the loop skips offset (0, 0).
  std::vector<float> out = mask;
  // Each offset of the pen weighs by how much of its pixel lies inside the pen's circle, which
  // gives the grown shape a smooth rim.
  int reach = static_cast<int>(std::ceil(radius + 0.5f));
  for (int oy = -reach; oy <= reach; ++oy) {
    for (int ox = -reach; ox <= reach; ++ox) {
      if (ox == 0 && oy == 0) continue;
      // With radius 2, an offset at distance 1 weighs 1, at distance 2 it weighs 0.5 and at
      // distance 3 nothing.
      float weight = std::clamp(radius + 0.5f - std::sqrt(static_cast<float>(ox * ox + oy * oy)), 0.0f, 1.0f);
      if (weight <= 0) continue;
      // out(x, y) takes mask(x - ox, y - oy): the pen stamped at every covered pixel.
      int y0 = std::max(0, oy), y1 = std::min(height, height + oy);
      // Keeps the source column inside the mask: for ox = -2 and width 10, x runs 0..7 and reads
      // 2..9.
      int x0 = std::max(0, ox), x1 = std::min(width, width + ox);
      for (int y = y0; y < y1; ++y) {
        size_t from = static_cast<size_t>(y - oy) * width, to = static_cast<size_t>(y) * width;
        // Takes the maximum, not a sum, so overlapping stamps stay within 1. Reading `mask` rather
        // than `out` keeps the growth from feeding on itself.
        for (int x = x0; x < x1; ++x) out[to + x] = std::max(out[to + x], mask[from + (x - ox)] * weight);
      }
    }
  }
  return out;
}

namespace {

// One box pass along rows (stride 1) or columns (stride width), with a running sum.
void BoxPass(const std::vector<float>& in, std::vector<float>& out, int width, int height, int radius, bool rows) {
  int lines = rows ? height : width, length = rows ? width : height;
  size_t step = rows ? 1 : static_cast<size_t>(width);
  // The divisor is the same at the edges, where pixels outside count as 0, so coverage fades
  // towards the border.
  float norm = 1.0f / static_cast<float>(2 * radius + 1);
  for (int line = 0; line < lines; ++line) {
    size_t base = rows ? static_cast<size_t>(line) * width : static_cast<size_t>(line);
    auto at = [&](int i) { return i < 0 || i >= length ? 0.0f : in[base + static_cast<size_t>(i) * step]; };
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += at(i);
    for (int i = 0; i < length; ++i) {
      out[base + static_cast<size_t>(i) * step] = sum * norm;
      // Slides the window by one pixel at a cost independent of the radius: with radius 1 at i =
      // 4, pixel 6 enters and pixel 3 leaves.
      sum += at(i + radius + 1) - at(i - radius);
    }
  }
}

}  // namespace

std::vector<float> TextEffects::Blur(const std::vector<float>& mask, int width, int height, int radius) {
  if (radius <= 0 || mask.empty()) return mask;
  std::vector<float> a = mask, b(mask.size());
  // Three box passes come close to a Gaussian blur. Each goes from `a` to `b` and back, because
  // BoxPass still reads input values behind the position it writes; the result ends in `a`.
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(a, b, width, height, radius, true);
    BoxPass(b, a, width, height, radius, false);
  }
  return a;
}

void TextEffects::Paint(Bitmap& target, const std::vector<float>& mask, int dx, int dy, Colorf colour) {
  if (colour.a <= 0) return;
  int w = target.width, h = target.height;
  for (int y = std::max(0, dy); y < std::min(h, h + dy); ++y) {
    for (int x = std::max(0, dx); x < std::min(w, w + dx); ++x) {
      float sa = mask[static_cast<size_t>(y - dy) * w + (x - dx)] * colour.a;
      // Also keeps `oa` above zero for the division below.
      if (sa <= 0) continue;
      uint8_t* d = &target.pixels[(static_cast<size_t>(y) * w + x) * 4];
      float da = d[3] / 255.0f;
      float oa = sa + da * (1 - sa);
      auto mix = [&](float sc, uint8_t dc) {
        // Source-over blending with colours not multiplied by alpha: white at 0.5 over opaque
        // black gives 0.5, stored as 128.
        float v = (sc * sa + dc / 255.0f * da * (1 - sa)) / oa;
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
      };
      d[0] = mix(colour.r, d[0]);
      d[1] = mix(colour.g, d[1]);
      d[2] = mix(colour.b, d[2]);
      d[3] = static_cast<uint8_t>(std::lround(oa * 255));
    }
  }
}

}  // namespace engine
