#pragma once

#include <cstdint>
#include <random>

namespace engine {

// Uniform random numbers for game logic (not for secrets). Seeded from the system at start;
// tests seed it to get the same sequence every run. Not thread-safe.
class RandomSource {
 public:
  // The source the game draws from.
  static RandomSource& Default();

  RandomSource();  // seeded from std::random_device
  explicit RandomSource(std::uint64_t seed) : engine_(seed) {}

  void Seed(std::uint64_t seed) { engine_.seed(seed); }

  // Uniform in [min, max); `min` when the range is empty (max <= min).
  int Int(int min, int max);
  // Uniform in [min, max]; `min` when max < min.
  int IntInclusive(int min, int max);
  // Uniform in [min, max], both ends included; `min` when max <= min.
  float Float(float min, float max);

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
