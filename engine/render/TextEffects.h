#pragma once

#include <vector>

#include "engine/base/Math.h"
#include "engine/platform/Bitmap.h"

namespace engine {

// The pixel work behind outlined and shadowed text: a coverage mask (one float 0..1 per pixel,
// rows top to bottom) grown by a round pen, softened by a blur, and painted in one colour.
class TextEffects {
 public:
  // The alpha channel of `bitmap` as coverage.
  static std::vector<float> Coverage(const Bitmap& bitmap);
  // Coverage grown outwards by `radius` pixels with a round pen, its rim anti-aliased, so a
  // glyph gains an even outline of that width on every side (fractions of a pixel included).
  static std::vector<float> Dilate(const std::vector<float>& mask, int width, int height, float radius);
  // A soft copy: three box passes each way (close to a Gaussian) of `radius` pixels.
  static std::vector<float> Blur(const std::vector<float>& mask, int width, int height, int radius);
  // Paints `colour` through `mask` moved by (dx, dy) pixels onto `target` (source-over).
  static void Paint(Bitmap& target, const std::vector<float>& mask, int dx, int dy, Colorf colour);
};

}  // namespace engine
