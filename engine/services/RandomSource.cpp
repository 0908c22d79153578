#include "engine/services/RandomSource.h"

#include <cmath>
#include <limits>

namespace engine {

RandomSource& RandomSource::Default() {
  static RandomSource source;
  return source;
}

RandomSource::RandomSource() {
  std::random_device device;
  engine_.seed((static_cast<std::uint64_t>(device()) << 32) ^ device());
}

int RandomSource::Int(int min, int max) {
  if (max <= min) return min;
  return std::uniform_int_distribution<int>(min, max - 1)(engine_);
}

int RandomSource::IntInclusive(int min, int max) {
  if (max < min) return min;
  return std::uniform_int_distribution<int>(min, max)(engine_);
}

float RandomSource::Float(float min, float max) {
  if (!(max > min)) return min;
  // The standard distribution leaves out its upper end; widen it by one step to include it.
  const float top = std::nextafter(max, std::numeric_limits<float>::infinity());
  const float v = std::uniform_real_distribution<float>(min, top)(engine_);
  return v > max ? max : v;
}

}  // namespace engine
