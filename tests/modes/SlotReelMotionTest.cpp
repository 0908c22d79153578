#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/RandomSource.h"
#include "modes/slot/SlotReelMotion.h"

using pellumo::SlotReelMotion;
using pellumo::SlotReelSettings;

namespace {

const std::vector<int> kNumbers = {1, 2, 3, 4, 5, 6, 7, 8};

// The three reels as the slot screen's template sets them, so the shipped values are the ones
// checked.
std::vector<SlotReelSettings> ShippedReels() {
  std::ifstream in(std::string(PELLUMO_SOURCE_DIR) + "/resources/templates/UI/SlotPanel.json");
  EXPECT_TRUE(in.good()) << "the slot screen's template is missing";
  std::vector<SlotReelSettings> reels;
  if (!in.good()) return reels;
  const nlohmann::json root = nlohmann::json::parse(in);
  // Every SlotRotateComponent entry, in file order (the reels set their values in overrides).
  std::vector<const nlohmann::json*> stack = {&root};
  while (!stack.empty()) {
    const nlohmann::json* n = stack.back();
    stack.pop_back();
    if (n->is_object() && n->value("type", "") == "SlotRotateComponent")
      reels.push_back({n->at("len").get<int>(), n->at("rotateTime").get<float>(), n->at("A_SPEED").get<int>(),
                       n->at("IMAGE_SPACE").get<int>()});
    if (!n->is_structured()) continue;
    std::vector<const nlohmann::json*> inner;
    for (const auto& v : *n) inner.push_back(&v);
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) stack.push_back(*it);
  }
  return reels;
}

// Runs frames whose lengths cycle through `frames` until the reel stops; returns the seconds it
// took, or a negative value when it had not stopped after `capSeconds`.
double RunUntilStopped(SlotReelMotion& reel, const std::vector<float>& frames, double capSeconds, int* stops) {
  double t = 0;
  for (size_t i = 0; t < capSeconds; ++i) {
    const float dt = frames[i % frames.size()];
    t += dt;
    if (reel.Update(dt)) {
      ++*stops;
      return t;
    }
  }
  return -1;
}

void ExpectSnapped(const SlotReelMotion& reel, const std::string& where) {
  const auto& col = reel.col();
  for (size_t i = 0; i < col.size(); ++i)
    EXPECT_EQ(col[i].height, static_cast<float>(i) * reel.settings().IMAGE_SPACE) << where << ", list position " << i;
}

TEST(SlotReelMotion, EveryShippedReelStopsExactlyOnItsTargetAtEveryFrameRate) {
  const std::vector<SlotReelSettings> reels = ShippedReels();
  ASSERT_EQ(reels.size(), 3u);
  const std::map<std::string, std::vector<float>> rates = {
      {"30 fps", {1 / 30.0f}},
      {"60 fps", {1 / 60.0f}},
      {"120 fps", {1 / 120.0f}},
      {"uneven", {1 / 45.0f, 1 / 90.0f, 1 / 60.0f, 1 / 144.0f, 1 / 30.0f, 1 / 75.0f}},
  };
  engine::RandomSource random(20240611);
  for (size_t r = 0; r < reels.size(); ++r) {
    ASSERT_EQ(reels[r].len, static_cast<int>(kNumbers.size())) << "reel " << r + 1;
    for (const auto& [rate, frames] : rates) {
      for (int target : kNumbers) {
        for (int round = 0; round < 3; ++round) {
          SlotReelMotion reel(reels[r], kNumbers);
          reel.Shuffle(random);
          reel.SetInfo(target);
          int stops = 0;
          const std::string where = "reel " + std::to_string(r + 1) + " at " + rate + ", target " +
                                    std::to_string(target) + ", round " + std::to_string(round);
          const double took = RunUntilStopped(reel, frames, 30.0, &stops);
          ASSERT_GT(took, 0) << where << ": the reel never stopped";
          EXPECT_GT(took, reels[r].rotateTime) << where << ": stopped before the spin's braking ended";
          EXPECT_TRUE(reel.isStop()) << where;
          EXPECT_EQ(reel.PayLineNumber(), target) << where;
          ExpectSnapped(reel, where);
          // A stopped reel stays put and reports no second stop.
          for (int i = 0; i < 30; ++i) EXPECT_FALSE(reel.Update(frames[0])) << where;
          EXPECT_EQ(reel.PayLineNumber(), target) << where;
          ExpectSnapped(reel, where + " after resting");
        }
      }
    }
  }
}

TEST(SlotReelMotion, SpeedGrowsPerFrameForTwoThirdsThenBrakesForOneThird) {
  // Frame lengths and times that are exact in binary, so the phase borders fall on frames.
  const SlotReelSettings settings{8, 1.5f, 10, -104};
  struct Case {
    float dt;
    int accelerateFrames;  // frames with currentTime <= 1.0
    int brakeFrames;       // frames with 1.0 < currentTime <= 1.5
  };
  for (const Case& c : {Case{1 / 64.0f, 64, 32}, Case{1 / 32.0f, 32, 16}, Case{1 / 128.0f, 128, 64}}) {
    SlotReelMotion reel(settings, kNumbers);
    reel.SetInfo(99);  // on no symbol: the reel never stops, so the phases show alone
    EXPECT_EQ(reel.speed(), 0);
    float peak = 0;
    for (int f = 0; f < c.accelerateFrames; ++f) reel.Update(c.dt);
    peak = reel.speed();
    EXPECT_EQ(peak, 10.0f * c.accelerateFrames) << "dt " << c.dt;
    for (int f = 0; f < c.brakeFrames; ++f) reel.Update(c.dt);
    const float afterBrake = reel.speed();
    EXPECT_EQ(afterBrake, 10.0f * (c.accelerateFrames - c.brakeFrames)) << "dt " << c.dt;
    // The distance moved per frame at the peak is the same whatever the frame rate.
    EXPECT_FLOAT_EQ(peak * c.dt, 10.0f);
    // With no target in reach, the reel keeps the speed it had after braking.
    for (int f = 0; f < 400; ++f) reel.Update(c.dt);
    EXPECT_EQ(reel.speed(), afterBrake) << "dt " << c.dt;
    EXPECT_FALSE(reel.isStop());
  }
}

TEST(SlotReelMotion, SymbolsFallingOffTheBottomReturnAtTheTopInOrder) {
  // Four symbols 100 apart. Frame 1 moves nothing (the speed starts at 0) and sets the speed to
  // A_SPEED; frame 2 moves A_SPEED / 64 = 100 units, one spacing; frame 3 moves 200.
  SlotReelMotion reel({4, 100.0f, 6400, -100}, {1, 2, 3, 4});
  reel.SetInfo(99);
  auto numbers = [&] {
    std::vector<int> v;
    for (const auto& s : reel.col()) v.push_back(s.number);
    return v;
  };
  reel.Update(1 / 64.0f);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
  reel.Update(1 / 64.0f);
  EXPECT_EQ(numbers(), (std::vector<int>{4, 1, 2, 3}));
  ExpectSnapped(reel, "after one spacing");
  reel.Update(1 / 64.0f);
  EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 4, 1})) << "two symbols wrap in one frame";
  ExpectSnapped(reel, "after two spacings");
  EXPECT_EQ(reel.PayLineNumber(), 4);
  // The image index travels with its symbol.
  for (const auto& s : reel.col()) EXPECT_EQ(s.image, s.number - 1);
}

TEST(SlotReelMotion, ATargetCarriedPastThePayLineComesBackAfterAFullTurnAtTheSameSpeed) {
  const SlotReelSettings settings{8, 2.0f, 24, -104};
  SlotReelMotion reel(settings, kNumbers);
  reel.SetInfo(5);
  const float dt = 1 / 60.0f;
  // Run into the final approach: past rotateTime, target 20 to 60 units above the line.
  int guard = 0;
  while (!(reel.currentTime() > settings.rotateTime && reel.PayLineNumber() == 5 && reel.TargetDistance() > 20 &&
           reel.TargetDistance() < 60)) {
    ASSERT_FALSE(reel.Update(dt)) << "stopped before the long frame";
    ASSERT_LT(++guard, 100000);
  }
  ASSERT_EQ(reel.speed(), 120.0f);
  // One long frame (a stall) carries the target 30 units past the line.
  const float longFrame = (reel.TargetDistance() + 30) / 120.0f;
  EXPECT_FALSE(reel.Update(longFrame));
  EXPECT_NE(reel.PayLineNumber(), 5);
  EXPECT_LT(reel.TargetDistance(), 0) << "the target is below the pay line now";
  // It keeps turning at 120 and stops on the target only after the rest of a full turn.
  int stops = 0;
  const double took = RunUntilStopped(reel, {dt}, 30.0, &stops);
  ASSERT_GT(took, 0);
  // The target has the rest of the strip, 8 x 104 - 30 units, to go, less the last few units
  // that the snap takes up.
  const double rest = (kNumbers.size() * 104.0 - 30) / 120.0;
  EXPECT_NEAR(took, rest, SlotReelMotion::kSnapDistance / 120.0 + 2 * dt);
  EXPECT_EQ(reel.PayLineNumber(), 5);
  ExpectSnapped(reel, "after the second approach");
}

TEST(SlotReelMotion, ANumberOnNoSymbolKeepsTheReelTurning) {
  SlotReelMotion reel({8, 2.0f, 24, -104}, kNumbers);
  reel.SetInfo(9);
  int stops = 0;
  EXPECT_LT(RunUntilStopped(reel, {1 / 60.0f}, 20.0, &stops), 0);
  EXPECT_EQ(stops, 0);
  EXPECT_FALSE(reel.isStop());
  EXPECT_GT(reel.speed(), 0);
}

TEST(SlotReelMotion, ShuffleDealsEveryOrderAndKeepsEverySymbolOnce) {
  engine::RandomSource random(5);
  SlotReelMotion reel({8, 2.0f, 24, -104}, kNumbers);
  // Where symbol 1 lands over many shuffles: each of the 8 places about equally often.
  std::vector<int> landed(8, 0);
  const int rounds = 8000;
  for (int i = 0; i < rounds; ++i) {
    reel.Shuffle(random);
    std::vector<int> seen;
    for (size_t p = 0; p < reel.col().size(); ++p) {
      seen.push_back(reel.col()[p].number);
      if (reel.col()[p].number == 1) ++landed[p];
    }
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen, kNumbers);
  }
  ExpectSnapped(reel, "after a shuffle");
  for (size_t p = 0; p < landed.size(); ++p) {
    EXPECT_GT(landed[p], rounds / 8 * 0.85) << "place " << p;
    EXPECT_LT(landed[p], rounds / 8 * 1.15) << "place " << p;
  }
}

TEST(SlotReelMotion, AReelAtRestIgnoresFramesAndStartsFromStandstill) {
  SlotReelMotion reel({8, 2.0f, 24, -104}, kNumbers);
  EXPECT_TRUE(reel.isStop());
  EXPECT_EQ(reel.speed(), SlotReelMotion::kIdleSpeed);
  EXPECT_FALSE(reel.Update(0.5f));
  ExpectSnapped(reel, "idle");
  // The target on the pay line already at the start does not end the spin early.
  reel.SetInfo(reel.PayLineNumber());
  EXPECT_EQ(reel.speed(), 0);
  EXPECT_FALSE(reel.Update(1 / 60.0f));
  EXPECT_FALSE(reel.isStop());
}

}  // namespace
