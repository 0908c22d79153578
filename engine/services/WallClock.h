#pragma once

#include <chrono>
#include <optional>

namespace engine {

// The local wall clock: the current time and the local UTC offset. Tests (and the tour) can
// pin it to a moment, shift it, or step it forward, so that "the next day" or an expired
// cool-down is reached without waiting; the game reads it through Default().
//
// Not thread-safe: set it from the main thread.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // The clock the game reads. Starts on system time.
  static WallClock& Default();

  // Universal time now: the system's, or the pinned moment, plus the offset.
  TimePoint Now() const;
  // The local time zone's offset from UTC at `at`, east positive (for UTC+8, +28800 s),
  // daylight saving included; or the offset set with SetUtcOffset().
  std::chrono::seconds UtcOffset(TimePoint at) const;

  // Stops the clock at `moment`; Advance() then moves it.
  void Pin(TimePoint moment) { pinned_ = moment; }
  // Adds `by` to every reading from now on (cumulative; negative goes back).
  void Advance(std::chrono::system_clock::duration by) { offset_ += by; }
  // Replaces the time zone, for tests that need a known one.
  void SetUtcOffset(std::optional<std::chrono::seconds> offset) { utcOffset_ = offset; }
  // Back to the system's time and time zone.
  void Reset();

 private:
  std::optional<TimePoint> pinned_;
  std::chrono::system_clock::duration offset_{0};
  std::optional<std::chrono::seconds> utcOffset_;
};

}  // namespace engine
