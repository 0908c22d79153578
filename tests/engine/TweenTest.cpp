/*
 * Checks the easing curves as plain functions and then the tweens that use them, from start and
 * delay through loops to completion, killing and the death of a target. The tween tests create
 * nodes, start tweens on them and advance the engine by fixed frames of a quarter second, so the
 * value after each frame can be worked out by hand. A tween call hands back a Tween handle, which
 * the tests use to stop or finish it, while the engine's Tweens system advances it. The table of
 * curve points is shared by the direct curve test and the one that runs each curve through a
 * tween.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/tween/Tweening.h"
#include "engine/tween/Tweens.h"
#include "tests/engine/HeadlessEngineTest.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::Vec2;
namespace tween = engine::tween;

// The standard curves worked out by hand at a few points. t = 0.25 tells the in-out curves'
// first halves apart (at 0.5 they all give 0.5); the extra rows reach the bounce's last
// parabola and the back curves' turning side.
struct EasePoint {
  Ease ease;
  // The columns are the points that frames of a quarter second can reach in a tween of one second.
  float at0, at025, at05, at1;
};
// For example kInQuad at 0.25 is 0.25 squared, 0.0625, and kInOutQuad is twice that, 0.125. The
// back curves leave the range 0 to 1 on purpose, so a value below 0 or above 1 in their rows is
// right.
const EasePoint kEasePoints[] = {
    {Ease::kLinear, 0, 0.25f, 0.5f, 1},
    {Ease::kInSine, 0, 0.07612047f, 0.29289322f, 1},
    {Ease::kOutSine, 0, 0.38268343f, 0.70710678f, 1},
    {Ease::kInOutSine, 0, 0.14644661f, 0.5f, 1},
    {Ease::kInQuad, 0, 0.0625f, 0.25f, 1},
    {Ease::kOutQuad, 0, 0.4375f, 0.75f, 1},
    {Ease::kInOutQuad, 0, 0.125f, 0.5f, 1},
    {Ease::kInCubic, 0, 0.015625f, 0.125f, 1},
    {Ease::kOutCubic, 0, 0.578125f, 0.875f, 1},
    {Ease::kInOutCubic, 0, 0.0625f, 0.5f, 1},
    {Ease::kInQuint, 0, 0.0009765625f, 0.03125f, 1},
    {Ease::kOutQuint, 0, 0.7626953125f, 0.96875f, 1},
    {Ease::kInOutQuint, 0, 0.015625f, 0.5f, 1},
    {Ease::kInBack, 0, -0.06413656f, -0.0876975f, 1},
    {Ease::kOutBack, 0, 0.81740969f, 1.0876975f, 1},
    {Ease::kInOutBack, 0, -0.09968184f, 0.5f, 1},
    {Ease::kInBounce, 0, 0.02734375f, 0.234375f, 1},
    {Ease::kOutBounce, 0, 0.47265625f, 0.765625f, 1},
    {Ease::kInOutBounce, 0, 0.1171875f, 0.5f, 1},
};

// Calls ApplyEase directly, without nodes or frames, so a failure here points at the curve and not
// at the tween that uses it.
TEST(Ease, CurvesMatchTheStandardFormulas) {
  for (const auto& p : kEasePoints) {
    SCOPED_TRACE(engine::EaseName(p.ease));
    EXPECT_NEAR(engine::ApplyEase(p.ease, 0), p.at0, 1e-6f);
    EXPECT_NEAR(engine::ApplyEase(p.ease, 0.25f), p.at025, 1e-6f);
    EXPECT_NEAR(engine::ApplyEase(p.ease, 0.5f), p.at05, 1e-6f);
    EXPECT_NEAR(engine::ApplyEase(p.ease, 1), p.at1, 1e-6f);
    // Times outside 0 to 1 must give exactly the end values, hence EXPECT_EQ instead of a
    // tolerance.
    EXPECT_EQ(engine::ApplyEase(p.ease, -1), engine::ApplyEase(p.ease, 0)) << "time is clamped";
    EXPECT_EQ(engine::ApplyEase(p.ease, 2), engine::ApplyEase(p.ease, 1)) << "time is clamped";
  }
  // Points the table's columns do not reach. For kOutQuint at 0.75 the value is 1 - 0.25^5, about
  // 0.99902.
  const struct {
    Ease ease;
    float t, expected;
  } more[] = {
      {Ease::kOutBounce, 0.95f, 0.98453125f},  // the last, smallest bounce
      {Ease::kOutBounce, 0.75f, 0.97265625f},
      {Ease::kInBack, 0.75f, 0.18259031f},
      {Ease::kOutBack, 0.75f, 1.06413656f},
      {Ease::kOutQuint, 0.75f, 0.99902344f},
  };
  for (const auto& m : more) {
    EXPECT_NEAR(engine::ApplyEase(m.ease, m.t), m.expected, 1e-6f) << engine::EaseName(m.ease) << " at " << m.t;
  }
}

// An in-out curve's second half mirrors its first, so the values at t and 1 - t add up to 1. This
// checks whole curves without a table of expected numbers.
TEST(Ease, InOutCurvesAreSymmetric) {
  for (Ease e : {Ease::kLinear, Ease::kInOutSine, Ease::kInOutQuad, Ease::kInOutCubic, Ease::kInOutQuint,
                 Ease::kInOutBack, Ease::kInOutBounce}) {
    // Adding 0.05 twenty times need not land exactly on 1, so the limit is slightly higher to keep
    // the last point in. If t ends just over 1, ApplyEase clamps it.
    for (float t = 0; t <= 1.0001f; t += 0.05f) {
      EXPECT_NEAR(engine::ApplyEase(e, t) + engine::ApplyEase(e, 1 - t), 1, 2e-6f) << engine::EaseName(e) << " at " << t;
    }
  }
}

using TweenTest = enginetest::HeadlessEngineTest;

// A tween of one second after a delay of one frame: frame 1 ends the delay (t = 0), frames 2,
// 3 and 5 reach t = 0.25, 0.5 and 1, so the node shows the curve at each point.
TEST_F(TweenTest, EveryEaseDrivesTheTweenAlongItsCurve) {
  // The two axes go in opposite directions over different distances, so swapped axes or a lost
  // sign would show.
  const Vec2 from{10, 20}, to{110, -180};
  for (const auto& p : kEasePoints) {
    SCOPED_TRACE(engine::EaseName(p.ease));
    engine::Node* n = NewNode();
    n->SetAnchoredPosition(from);
    tween::Move(n, to, 1.0f).SetEase(p.ease).SetDelay(kFrame);
    // Works out the point at curve value e without limiting it. With e = 0.25 that is (35, -30),
    // and for a back curve it may lie before the start or past the end.
    auto expect = [&](float e, const char* when) {
      Vec2 want = from + (to - from) * e;
      EXPECT_NEAR(n->anchoredPosition().x, want.x, 1e-3f) << when;
      EXPECT_NEAR(n->anchoredPosition().y, want.y, 1e-3f) << when;
    };
    Frames(1);
    expect(p.at0, "t = 0");
    Frames(1);
    expect(p.at025, "t = 0.25");
    Frames(1);
    expect(p.at05, "t = 0.5");
    // Two frames at once, passing over 0.75, which the table has no column for.
    Frames(2);
    expect(p.at1, "t = 1");
    n->Destroy();
  }
}

// Every kind of target, linear: half way after 0.5 s, exactly the end value after 1 s, and
// the axes a one-axis tween does not drive are left alone.
TEST_F(TweenTest, EachTargetReachesItsHalfAndEndValues) {
  // A case pairs the call that starts a tween with a reader of what it drives. The position and
  // size readers return both axes, so an axis that should stay still is checked along with the
  // moving one.
  struct Case {
    const char* name;
    std::function<Tween(engine::Node*)> start;
    std::function<std::vector<float>(engine::Node*)> read;
    std::vector<float> half, end;
  };
  using N = engine::Node*;
  auto image = [](N n) { return n->GetComponent<engine::Image>(); };
  // Only the "Value" case writes it. The cases capture it by reference, so it has to be declared
  // before them and outlive them.
  float value = 0;
  // The numbers start from the state set in the loop below: position (10, 20), size 100 by 100 and
  // a half-grey opaque image. MoveX to 110, for instance, is half way at (10 + 110) / 2 = 60 while
  // y stays at 20.
  const Case cases[] = {
      {"Move", [](N n) { return tween::Move(n, {110, -20}, 1); },
       [](N n) { return std::vector{n->anchoredPosition().x, n->anchoredPosition().y}; }, {60, 0}, {110, -20}},
      {"MoveX", [](N n) { return tween::MoveX(n, 110, 1); },
       [](N n) { return std::vector{n->anchoredPosition().x, n->anchoredPosition().y}; }, {60, 20}, {110, 20}},
      {"MoveY", [](N n) { return tween::MoveY(n, -20, 1); },
       [](N n) { return std::vector{n->anchoredPosition().x, n->anchoredPosition().y}; }, {10, 0}, {10, -20}},
      // The parent sits at (1000, 0): local and world positions differ by that much.
      {"LocalMoveX", [](N n) { return tween::LocalMoveX(n, 210, 1); },
       [](N n) { return std::vector{n->localPosition().x, n->localPosition().y}; }, {110, 20}, {210, 20}},
      {"WorldMove", [](N n) { return tween::WorldMove(n, {1210, 220}, 1); },
       [](N n) { return std::vector{n->worldPosition().x, n->worldPosition().y}; }, {1110, 120}, {1210, 220}},
      {"WorldMoveY", [](N n) { return tween::WorldMoveY(n, 220, 1); },
       [](N n) { return std::vector{n->worldPosition().x, n->worldPosition().y}; }, {1010, 120}, {1010, 220}},
      {"Scale", [](N n) { return tween::Scale(n, 3.0f, 1); },
       [](N n) { return std::vector{n->localScale().x, n->localScale().y}; }, {2, 2}, {3, 3}},
      {"Rotate", [](N n) { return tween::Rotate(n, -22, 1); }, [](N n) { return std::vector{n->localRotation()}; },
       {-11}, {-22}},
      {"Size", [](N n) { return tween::Size(n, {200, 50}, 1); },
       [](N n) { return std::vector{n->size().x, n->size().y}; }, {150, 75}, {200, 50}},
      {"Height", [](N n) { return tween::Height(n, 300, 1); },
       [](N n) { return std::vector{n->size().x, n->size().y}; }, {100, 200}, {100, 300}},
      {"SizeDelta", [](N n) { return tween::SizeDelta(n, {0, 0}, 1); },
       [](N n) { return std::vector{n->sizeDelta().x, n->sizeDelta().y}; }, {50, 50}, {0, 0}},
      {"Fade image", [&](N n) { return tween::Fade(image(n), 0, 1); },
       [&](N n) { return std::vector{image(n)->color().r, image(n)->alpha()}; }, {0.5f, 0.5f}, {0.5f, 0}},
      {"Colour", [&](N n) { return tween::Color(image(n), {1, 0, 0.5f, 0}, 1); },
       [&](N n) {
         auto c = image(n)->color();
         return std::vector{c.r, c.g, c.b, c.a};
       },
       {0.75f, 0.25f, 0.5f, 0.5f}, {1, 0, 0.5f, 0}},
      {"Fade group", [](N n) { return tween::Fade(n->GetComponent<engine::CanvasGroup>(), 0.5f, 1); },
       [](N n) { return std::vector{n->GetComponent<engine::CanvasGroup>()->alpha()}; }, {0.75f}, {0.5f}},
      {"Value", [&](N n) { return tween::Value(n, -4, 4, 1, [&](float v) { value = v; }); },
       [&](N) { return std::vector{value}; }, {0}, {4}},
  };
  engine::Node* parent = NewNode("parent");
  parent->SetAnchoredPosition({1000, 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Node* n = parent->CreateChild(c.name);
    n->SetAnchoredPosition({10, 20});
    n->SetSizeDelta({100, 100});
    // Each node gets both an image and a group, so the same setup serves the fade and colour cases
    // as well as the movement ones.
    n->AddComponent<engine::Image>()->SetColor({0.5f, 0.5f, 0.5f, 1});
    n->AddComponent<engine::CanvasGroup>();
    // The half-way numbers are plain midpoints, so the curve is set to linear here for all the
    // cases.
    c.start(n).SetEase(Ease::kLinear);
    Frames(2);
    auto half = c.read(n);
    Frames(2);
    auto end = c.read(n);
    // Stops the test before the loop below could index past the end of a vector with another
    // length.
    ASSERT_EQ(half.size(), c.half.size());
    for (size_t i = 0; i < half.size(); ++i) {
      EXPECT_NEAR(half[i], c.half[i], 1e-3f) << "half way, component " << i;
      EXPECT_NEAR(end[i], c.end[i], 1e-3f) << "at the end, component " << i;
    }
    EXPECT_FALSE(tween::IsTweening(n)) << "a finished tween lets go of its node";
  }
}

// A value tween from 0 to 100 over 1 s records what it sets; frames are 0.25 s.
struct Recorder {
  std::vector<float> values;
  int completions = 0;
  // The returned function points at this recorder, which must stay in place and outlive the tween
  // that calls it.
  std::function<void(float)> setter() {
    return [this](float v) { values.push_back(v); };
  }
  // The -1 for "nothing recorded yet" lies outside the 0 to 100 that the tweens here produce.
  float last() const { return values.empty() ? -1 : values.back(); }
};

TEST_F(TweenTest, DelayWaitsAndThenReadsTheStartValue) {
  engine::Node* n = NewNode();
  n->SetAnchoredPosition({0, 0});
  // Two frames of delay, then four frames of movement.
  tween::MoveX(n, 100, 1).SetEase(Ease::kLinear).SetDelay(0.5f);
  Frames(1);
  n->SetAnchoredPosition({20, 0});  // moved during the delay: the tween starts from here
  Frames(1);
  // The delay ends exactly here, so the tween is at t = 0 and still shows the position it found,
  // 20 and not 0.
  EXPECT_FLOAT_EQ(n->anchoredPosition().x, 20);
  Frames(2);
  // Half of the way from 20 to 100: 20 + 80 * 0.5 = 60. A start value read when the tween was
  // created would give 50.
  EXPECT_FLOAT_EQ(n->anchoredPosition().x, 60);
  Frames(2);
  EXPECT_FLOAT_EQ(n->anchoredPosition().x, 100);
}

// Follows each kind of loop frame by frame and checks that the completion callback runs at the end
// of the last loop, not after each one.
TEST_F(TweenTest, LoopsRestartOrGoBackAndForthAndCompleteOnce) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    Ease ease;
    std::vector<float> expected;  // after each of 13 frames of 0.25 s
    int completedAtFrame;         // 0: never
  };
  const Case cases[] = {
      // A frame that ends exactly on a loop boundary shows the next loop's start.
      {"restart x3", 3, LoopType::kRestart, Ease::kLinear, {25, 50, 75, 0, 25, 50, 75, 0, 25, 50, 75, 100, 100}, 12},
      // Back and forth: the way back runs the curve backwards (out-quad returns as in-quad).
      {"yoyo x2", 2, LoopType::kYoyo, Ease::kOutQuad, {43.75f, 75, 93.75f, 100, 93.75f, 75, 43.75f, 0, 0, 0, 0, 0, 0}, 8},
      {"yoyo x3", 3, LoopType::kYoyo, Ease::kLinear, {25, 50, 75, 100, 75, 50, 25, 0, 25, 50, 75, 100, 100}, 12},
      {"endless", -1, LoopType::kYoyo, Ease::kLinear, {25, 50, 75, 100, 75, 50, 25, 0, 25, 50, 75, 100, 75}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Node* n = NewNode();
    Recorder r;
    int completedAt = 0;
    // The callback notes the frame number as well as the count, so both a repeated and a mistimed
    // completion are noticed.
    Tween t = tween::Value(n, 0, 100, 1, r.setter()).SetEase(c.ease).SetLoops(c.loops, c.type).OnComplete([&] {
      ++r.completions;
      completedAt = static_cast<int>(Clock().frameCount);
    });
    // Taken after the tween is made and before any frame runs, so the difference later is the
    // number of frames the tween took.
    int64_t first = Clock().frameCount;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      Frames(1);
      EXPECT_NEAR(r.last(), c.expected[i], 1e-3f) << "frame " << i + 1;
    }
    EXPECT_EQ(r.completions, c.completedAtFrame ? 1 : 0);
    // completedAt keeps its 0 when nothing completed, which matches the 0 that stands for never in
    // the table.
    EXPECT_EQ(completedAt ? completedAt - first : 0, c.completedAtFrame);
    EXPECT_EQ(t.IsActive(), c.completedAtFrame == 0);
    // Needed for the endless case: its setter and callback refer to variables of this loop pass,
    // which go out of scope below.
    t.Kill();
    n->Destroy();
  }
}

// The callbacks write down when they ran relative to each other and what their node's position was
// at that moment.
TEST_F(TweenTest, CompletionsComeInTimeOrderThenCreationOrderWithFinalValuesSet) {
  std::vector<std::string> log;
  auto track = [&](const char* name, float seconds) {
    engine::Node* n = NewNode(name);
    n->SetAnchoredPosition({0, 0});
    // The distance is 100 units per second, so the final x tells the duration: 0.25 s ends at 25.
    // The callback reads the node itself, and so shows that the end value was set before it was
    // called.
    tween::MoveX(n, seconds * 100, seconds).OnComplete([&log, n, name] {
      log.push_back(std::string(name) + "@" + std::to_string(static_cast<int>(n->anchoredPosition().x)));
    });
  };
  // The longest is made first, so plain creation order would give a different log. The two of 0.5
  // s finish in the same frame and fall back on creation order.
  track("slow", 1.0f);
  track("quick", 0.25f);
  track("mid-a", 0.5f);
  track("mid-b", 0.5f);
  Frames(4);
  EXPECT_EQ(log, (std::vector<std::string>{"quick@25", "mid-a@50", "mid-b@50", "slow@100"}));
}

TEST_F(TweenTest, TweenMadeDuringTheTweenStageBeginsNextFrame) {
  engine::Node* n = NewNode();
  Recorder second;
  // The first tween lasts a single frame, so its completion, and with it the creation of the
  // second tween, falls inside frame 1.
  tween::MoveX(n, 50, kFrame).OnComplete([&] { tween::Value(n, 0, 100, 1, second.setter()).SetEase(Ease::kLinear); });
  Frames(1);
  EXPECT_TRUE(second.values.empty()) << "made inside a completion: not advanced in the same frame";
  // The first tween is over by now, so it is the new one that keeps the node busy.
  EXPECT_TRUE(tween::IsTweening(n));
  Frames(1);
  // Its first frame counts in full: a quarter second of one second gives 25.
  EXPECT_FLOAT_EQ(second.last(), 25);
}

// Goes through four situations on one node, with completions as a running total: a plain kill, a
// kill of a dead tween, a kill with completion before the start, and Complete on an endless loop.
TEST_F(TweenTest, KillStopsWhereItIsAndKillWithCompleteJumpsToTheEnd) {
  engine::Node* n = NewNode();
  int completions = 0;
  n->SetLocalScale({0, 0});
  Tween plain = tween::Scale(n, 1.0f, 1).SetEase(Ease::kLinear).OnComplete([&] { ++completions; });
  Frames(2);
  // After 0.5 s the scale is 0.5. The four frames that follow would have carried a living tween to
  // 1.
  plain.Kill();
  Frames(4);
  EXPECT_FLOAT_EQ(n->localScale().x, 0.5f);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(plain.IsActive());
  plain.Kill(true);  // already dead: nothing happens
  EXPECT_EQ(completions, 0);

  // Killed with completion before it even started: the end value and the callback at once.
  Tween jump = tween::Scale(n, 2.0f, 1).SetDelay(5).OnComplete([&] { ++completions; });
  // No frame runs between this and the checks, so the value and the callback must come from the
  // call itself, in spite of the delay of 5 s.
  jump.Kill(true);
  EXPECT_FLOAT_EQ(n->localScale().x, 2);
  EXPECT_EQ(completions, 1);

  // An endless back-and-forth tween completes at the end of the loop under way.
  Tween endless = tween::Scale(n, 3.0f, 1).SetEase(Ease::kLinear).SetLoops(-1, LoopType::kYoyo).OnComplete([&] {
    ++completions;
  });
  Frames(5);  // 1.25 s: on the way back
  // The scale went from 2 to 3 in the first second and has come back for a quarter: 3 - 0.25 =
  // 2.75.
  EXPECT_FLOAT_EQ(n->localScale().x, 2.75f);
  endless.Complete();
  EXPECT_FLOAT_EQ(n->localScale().x, 2) << "the way-back loop ends at the start value";
  // One from the jump above and one from this tween. The plainly killed one added nothing.
  EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, KillingFromCallbacksIsSafeAndTakesEffectAtOnce) {
  engine::Node* n = NewNode();
  Recorder self, later;
  // Declared before it is assigned, so the update callback can capture it by reference. The handle
  // is filled in before the first frame calls the callback.
  Tween selfKilling;
  selfKilling = tween::Value(n, 0, 100, 1, self.setter()).SetEase(Ease::kLinear).OnUpdate([&] {
    // Reached in frame 2 at the value 50. The kill sets 100 at once, and the recorded list shows
    // that nothing is set after it.
    if (self.last() >= 50) selfKilling.Kill(true);  // completing from its own update
  }).OnComplete([&] { ++self.completions; });
  // `killer` finishes in frame 1 and kills `victim`, which comes after it in the frame's order.
  Tween victim;
  tween::Value(n, 0, 1, kFrame, [](float) {}).OnComplete([&] { victim.Kill(); });
  // Made after the tween that kills it, which puts it later in the same frame. It is assigned
  // before any frame runs, so the callback finds a valid handle.
  victim = tween::Value(n, 0, 100, 1, later.setter());
  // Long enough for both one-second tweens to have finished by themselves, so a kill without
  // effect would be seen in the recorded values.
  Frames(4);
  EXPECT_TRUE(later.values.empty()) << "killed before its turn in the same frame";
  EXPECT_EQ(self.values, (std::vector<float>{25, 50, 100})) << "completion jumped to the end once";
  EXPECT_EQ(self.completions, 1);
  EXPECT_FALSE(tween::IsTweening(n));
}

// A node's tweens include those on its components and value tweens it owns, but not those of its
// children.
TEST_F(TweenTest, KillAllTakesEveryTweenOfTheNodeAndNoOther) {
  engine::Node* a = NewNode("a");
  engine::Node* child = a->CreateChild("child");
  engine::Node* b = NewNode("b");
  auto* image = a->AddComponent<engine::Image>();
  auto* group = a->AddComponent<engine::CanvasGroup>();
  int completions = 0;
  auto count = [&] { ++completions; };
  // Four tweens of four kinds that belong to the same node: its position, its image, its canvas
  // group and a value tween with the node as owner.
  tween::Move(a, {100, 100}, 1).OnComplete(count);
  tween::Fade(image, 0, 1).OnComplete(count);
  tween::Fade(group, 0, 1).OnComplete(count);
  tween::Value(a, 0, 1, 1, [](float) {}).OnComplete(count);
  Tween onChild = tween::Rotate(child, 90, 1);
  Tween onB = tween::Scale(b, 2.0f, 1);
  Frames(1);
  // Without the complete argument no callback runs, which the count of 0 after four more frames
  // confirms.
  EXPECT_EQ(tween::KillAll(a), 4);
  EXPECT_FALSE(tween::IsTweening(a));
  EXPECT_TRUE(onChild.IsActive());
  EXPECT_TRUE(onB.IsActive());
  Frames(4);
  EXPECT_EQ(completions, 0);

  tween::Move(a, {-50, 0}, 1).OnComplete(count);
  // Still inside its delay when it is killed, yet completing has to set its end value and call
  // back all the same.
  tween::Fade(image, 0.25f, 1).SetDelay(3).OnComplete(count);
  EXPECT_EQ(tween::KillAll(a, /*complete=*/true), 2);
  EXPECT_EQ(a->anchoredPosition(), (Vec2{-50, 0}));
  EXPECT_FLOAT_EQ(image->alpha(), 0.25f);
  EXPECT_EQ(completions, 2);
  // A null node is accepted and counts as having no tweens.
  EXPECT_EQ(tween::KillAll(nullptr), 0);
}

// Covers the ways a target can go: the node itself, a component of it, a child with its parent,
// the owner of a value tween, and a component destroyed on its own.
TEST_F(TweenTest, TweensOfADestroyedNodeStopWithoutTouchingIt) {
  engine::Node* doomed = NewNode("doomed");
  auto* image = doomed->AddComponent<engine::Image>();
  engine::Node* doomedChild = doomed->CreateChild("child");
  engine::Node* owner = NewNode("owner");
  auto* ownerImage = owner->AddComponent<engine::Image>();
  int completions = 0, setterCalls = 0;
  auto count = [&] { ++completions; };
  Tween move = tween::Move(doomed, {100, 0}, 1).OnComplete(count);
  // Endless, so it could not become inactive by running out. Only the loss of its image can end
  // it.
  Tween fade = tween::Fade(image, 0, 1).SetLoops(-1).OnComplete(count);
  Tween childScale = tween::Scale(doomedChild, 2.0f, 1).OnComplete(count);
  // The setter does not touch the owner, so the number of calls shows whether the tween follows
  // its owner's life.
  Tween value = tween::Value(owner, 0, 1, 1, [&](float) { ++setterCalls; }).OnComplete(count);
  Tween imageOnly = tween::Color(ownerImage, {1, 0, 0, 1}, 1).OnComplete(count);
  Frames(1);
  doomed->Destroy();         // the node and its subtree go at the end of the frame
  ownerImage->Destroy();     // only the component goes; its node stays
  owner->Destroy();
  Frames(1);  // the value tween still runs in this frame: its owner goes at the end of it
  // Read after the owner's last frame. From here on the number must not rise.
  int callsWhileOwnerLived = setterCalls;
  Frames(8);  // long past every tween's end
  for (const Tween* t : {&move, &fade, &childScale, &value, &imageOnly}) EXPECT_FALSE(t->IsActive());
  EXPECT_EQ(completions, 0) << "a tween whose target died never completes";
  EXPECT_EQ(setterCalls, callsWhileOwnerLived);
  // The system itself must have let go of the tweens; it is not enough that the handles report
  // them as inactive.
  EXPECT_EQ(engine_->System<engine::Tweens>().activeCount(), 0u);
  move.Kill(true);  // handles of dropped tweens are inert
  EXPECT_EQ(completions, 0);
}

// Both tweens are the same apart from SetUnscaled, so any difference between the nodes comes from
// the time scale.
TEST_F(TweenTest, ScaledTweensStandStillAtTimeScaleZeroAndUnscaledOnesRun) {
  engine::Node* scaled = NewNode("scaled");
  engine::Node* unscaled = NewNode("unscaled");
  tween::MoveX(scaled, 100, 1).SetEase(Ease::kLinear);
  tween::MoveX(unscaled, 100, 1).SetEase(Ease::kLinear).SetUnscaled();
  Clock().timeScale = 0;
  // Half a second of real time: the unscaled one is half way, and the scaled one has had no time
  // at all.
  Frames(2);
  EXPECT_FLOAT_EQ(scaled->anchoredPosition().x, 0);
  EXPECT_FLOAT_EQ(unscaled->anchoredPosition().x, 50);
  // At half speed two frames give the scaled tween 0.25 s, hence 25. The unscaled one gets its
  // second half second and arrives at 100.
  Clock().timeScale = 0.5f;
  Frames(2);
  EXPECT_FLOAT_EQ(scaled->anchoredPosition().x, 25);
  EXPECT_FLOAT_EQ(unscaled->anchoredPosition().x, 100);
}

}  // namespace
