/*
 * Maps the linear progress of a tween to eased progress, and names the curves for messages.
 * ApplyEase clamps its input, then picks a closed formula: sines, the power helpers, cubic back
 * curves or the piecewise bounce. Out and in-out curves are built by mirroring an in curve, or the
 * reverse for bounces, so the ends meet exactly. Nothing here keeps state, so calls can come in
 * any order.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Math.h"

namespace engine {

namespace {

constexpr float kBack = 1.70158f;         // overshoot of the back curves
constexpr float kBackInOut = kBack * 1.525f;  // the in-out back curve's, scaled so each half dips 10 %

float OutBounce(float t) {
  // Four parabolas: a fall from 1 and three bounces, each a quarter as high as the one before.
  constexpr float n = 7.5625f;
  // The pieces meet at height 1: with n = d * d, the first gives n / (d * d) = 1 at t = 1 / d. The
  // second is centred on 1.5 / d and 0.5 / d away from it gives 0.25 + 0.75 = 1. Changing one
  // constant alone opens a jump.
  constexpr float d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Repeated multiplication, meant for the small positive exponents used below; an exponent of 0 or
// less gives 1.
float Pow(float base, int exponent) {
  float r = 1;
  for (int i = 0; i < exponent; ++i) r *= base;
  return r;
}

// In curve t^p, out curve 1 - (1 - t)^p, and the in-out curve joining them at t = 0.5.
float In(float t, int p) { return Pow(t, p); }
float Out(float t, int p) { return 1 - Pow(1 - t, p); }
// Each half runs the curve at double speed and half height. With p = 2, t = 0.25 gives 0.5 * 0.5 /
// 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875; both branches approach 0.5 in the middle.
float InOut(float t, int p) {
  return t < 0.5f ? Pow(2 * t, p) / 2 : 1 - Pow(2 - 2 * t, p) / 2;
}

}  // namespace

float ApplyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::kLinear: return t;
    case Ease::kInSine: return 1 - std::cos(t * kPi / 2);
    case Ease::kOutSine: return std::sin(t * kPi / 2);
    case Ease::kInOutSine: return (1 - std::cos(kPi * t)) / 2;
    case Ease::kInQuad: return In(t, 2);
    case Ease::kOutQuad: return Out(t, 2);
    case Ease::kInOutQuad: return InOut(t, 2);
    case Ease::kInCubic: return In(t, 3);
    case Ease::kOutCubic: return Out(t, 3);
    case Ease::kInOutCubic: return InOut(t, 3);
    case Ease::kInQuint: return In(t, 5);
    case Ease::kOutQuint: return Out(t, 5);
    case Ease::kInOutQuint: return InOut(t, 5);
    case Ease::kInBack: return (kBack + 1) * t * t * t - kBack * t * t;
    // The in-back curve turned about the centre: u runs from -1 to 0, so the result starts at 0
    // and ends at exactly 1.
    case Ease::kOutBack: {
      float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::kInOutBack: {
      if (t < 0.5f) {
        float u = 2 * t;
        return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
      }
      float u = 2 * t - 2;
      return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
    }
    case Ease::kInBounce: return 1 - OutBounce(1 - t);
    case Ease::kOutBounce: return OutBounce(t);
    // At t = 0.25 the first half takes OutBounce(0.5) = 0.765625 and gives (1 - 0.765625) / 2,
    // about 0.117.
    case Ease::kInOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value that is no enumerator, which then eases linearly.
  return t;
}

const char* EaseName(Ease ease) {
  switch (ease) {
    case Ease::kLinear: return "Linear";
    case Ease::kInSine: return "InSine";
    case Ease::kOutSine: return "OutSine";
    case Ease::kInOutSine: return "InOutSine";
    case Ease::kInQuad: return "InQuad";
    case Ease::kOutQuad: return "OutQuad";
    case Ease::kInOutQuad: return "InOutQuad";
    case Ease::kInCubic: return "InCubic";
    case Ease::kOutCubic: return "OutCubic";
    case Ease::kInOutCubic: return "InOutCubic";
    case Ease::kInQuint: return "InQuint";
    case Ease::kOutQuint: return "OutQuint";
    case Ease::kInOutQuint: return "InOutQuint";
    case Ease::kInBack: return "InBack";
    case Ease::kOutBack: return "OutBack";
    case Ease::kInOutBack: return "InOutBack";
    case Ease::kInBounce: return "InBounce";
    case Ease::kOutBounce: return "OutBounce";
    case Ease::kInOutBounce: return "InOutBounce";
  }
  return "?";
}

}  // namespace engine
