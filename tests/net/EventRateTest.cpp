#include "engine/net/detail/EventRate.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::net::detail {
namespace {

using namespace std::chrono_literals;

TEST(EventRate, AllowsBurstsOfOneSecondsWorthAndRefillsAtTheRate) {
  struct Step {
    std::chrono::milliseconds at;  // since the bucket was made
    bool passes;
  };
  struct Case {
    double perSecond;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      // Two a second: a burst of two, then one more every half second, never more than two saved.
      {2, {{0ms, true}, {0ms, true}, {0ms, false}, {499ms, false}, {500ms, true}, {500ms, false},
           {5000ms, true}, {5000ms, true}, {5000ms, false}}},
      // Below one a second the bucket still holds one event.
      {0.5, {{0ms, true}, {0ms, false}, {1999ms, false}, {2000ms, true}}},
      // No limit.
      {0, {{0ms, true}, {0ms, true}, {0ms, true}, {0ms, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.perSecond);
    const auto start = EventRate::Clock::now();
    EventRate rate(c.perSecond, start);
    for (const auto& step : c.steps) {
      EXPECT_EQ(rate.Take(start + step.at), step.passes) << "at " << step.at.count() << " ms";
    }
  }
}

TEST(EventRate, AClockThatStepsBackRefillsNothing) {
  const auto start = EventRate::Clock::now();
  EventRate rate(1, start);
  EXPECT_TRUE(rate.Take(start + 10s));
  EXPECT_FALSE(rate.Take(start + 9s));
  EXPECT_FALSE(rate.Take(start + 10500ms));
  EXPECT_TRUE(rate.Take(start + 11s));
}

}  // namespace
}  // namespace engine::net::detail
