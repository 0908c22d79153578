#pragma once

namespace engine {

// Easing curves over normalised time: t = 0 at the start of a tween, 1 at its end. Every curve
// maps 0 to 0 and 1 to 1; the back curves overshoot (out-back passes 1 before settling, in-back
// dips below 0 first) and the bounce curves stay within 0..1. An in-out curve is its in curve
// over the first half and its out curve over the second, so f(t) + f(1 - t) = 1.
enum class Ease {
  kLinear,
  kInSine,
  kOutSine,
  kInOutSine,
  kInQuad,
  kOutQuad,
  kInOutQuad,
  kInCubic,
  kOutCubic,
  kInOutCubic,
  kInQuint,
  kOutQuint,
  kInOutQuint,
  kInBack,  // overshoot 1.70158 (a 10 % dip), the usual amount
  kOutBack,
  kInOutBack,
  kInBounce,
  kOutBounce,  // three bounces of falling height, the usual piecewise parabolas
  kInOutBounce,
};

// The eased progress at `t`; t is clamped to 0..1 first.
float ApplyEase(Ease ease, float t);

// The member's name without the k ("OutBack"), for logs and test messages.
const char* EaseName(Ease ease);

}  // namespace engine
