#pragma once

#include <algorithm>
#include <cmath>

#include "engine/base/Math.h"

namespace engine {

// How far apart two colours read for the eye: the relative luminance of sRGB colours and the
// contrast ratio between two of them (1 for equal colours up to 21 for black on white), as the
// web's accessibility guidelines define them. 4.5 is the ratio asked of body text.
inline float RelativeLuminance(Colorf c) {
  auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

inline float ContrastRatio(Colorf a, Colorf b) {
  float la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// `hue` darkened just enough (towards black, keeping its hue) to stand `ratio` against
// `against`: the ink of a label's outline on a face of that colour. Black when no shade of the
// hue is dark enough.
inline Colorf DeepShade(Colorf hue, Colorf against, float ratio) {
  for (float k = 1.0f; k > 0.0f; k -= 0.01f) {
    Colorf shade{hue.r * k, hue.g * k, hue.b * k, 1};
    if (ContrastRatio(shade, against) >= ratio) return shade;
  }
  return {0, 0, 0, 1};
}

}  // namespace engine
