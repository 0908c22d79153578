/*
 * Runs headless engines frame by frame and checks what happens inside a frame and across several.
 * Hooks added to the loop's stages and a logging component append to one log or bump counters, and
 * the tests compare these after a known number of frames. Frame lengths are passed in by hand or
 * by a runner, so game time does not depend on how fast the test runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

class StageLog : public engine::Component {
 public:
  explicit StageLog(std::vector<std::string>* log) : log_(log) {}

 protected:
  void FixedUpdate() override { log_->push_back("component.fixed"); }
  void Update() override { log_->push_back("component.update"); }
  void LateUpdate() override { log_->push_back("component.late"); }

 private:
  std::vector<std::string>* log_;
};

std::unique_ptr<engine::Engine> HeadlessEngine() {
  engine::Engine::Options o;
  o.headless = true;
  auto made = engine::Engine::Create(o);
  EXPECT_TRUE(made) << (made ? "" : made.error().message);
  return std::move(made).value();
}

TEST(FrameLoop, StagesRunInFrameOrder) {
  auto engine = HeadlessEngine();
  std::vector<std::string> log;
  using engine::FrameStage;
  // Listed out of frame order on purpose, so the expected sequence can't come from the order in
  // which hooks were added.
  const std::pair<FrameStage, const char*> stages[] = {
      {FrameStage::kEndOfFrame, "end"},   {FrameStage::kTweens, "tweens"},   {FrameStage::kInput, "input"},
      {FrameStage::kLateUpdate, "late"},  {FrameStage::kRoutines, "routines"}, {FrameStage::kServices, "services"},
      {FrameStage::kUpdate, "update"},    {FrameStage::kFixedUpdate, "fixed"},
  };
  for (auto& [stage, name] : stages) engine->loop().Add(stage, [&log, n = name] { log.push_back(n); });
  engine->scene().root()->CreateChild("n")->AddComponent<StageLog>(&log);
  engine->Frame(0.02f, false);  // exactly one fixed step of 0.02 s
  // Drops the first frame's entries, so the comparison covers exactly one later frame.
  log.clear();
  engine->Frame(0.02f, false);
  // Where a stage has both, the component's entry comes before the hook's, as in component.fixed
  // and then fixed.
  EXPECT_EQ(log, (std::vector<std::string>{"input", "services", "component.fixed", "fixed", "component.update", "update",
                                           "routines", "tweens", "component.late", "late", "end"}));
}

TEST(FrameLoop, TimeScaleZeroStopsGameTimeAndFixedSteps) {
  auto engine = HeadlessEngine();
  int fixedSteps = 0;
  engine->loop().Add(engine::FrameStage::kFixedUpdate, [&] { ++fixedSteps; });
  // Each 0.1 s frame holds five fixed steps of 0.02 s, so ten frames give 50.
  engine::HeadlessRunner runner(*engine, 0.1f);
  runner.RunFrames(10);
  EXPECT_NEAR(engine->time().time, 1.0, 1e-5);
  EXPECT_EQ(fixedSteps, 50) << "50 steps of 0.02 s in one second";
  // Only scaled time stops. The next ten frames still count, taking unscaled time from 1 to 2
  // seconds and frameCount from 10 to 20.
  engine->time().timeScale = 0;
  runner.RunFrames(10);
  EXPECT_NEAR(engine->time().time, 1.0, 1e-5) << "scaled time stands still";
  EXPECT_NEAR(engine->time().unscaledTime, 2.0, 1e-5);
  EXPECT_EQ(engine->time().deltaTime, 0);
  EXPECT_EQ(fixedSteps, 50);
  EXPECT_EQ(engine->time().frameCount, 20);
}

TEST(FrameLoop, HookAddedDuringItsStageRunsNextFrameAndRemovedOneStops) {
  auto engine = HeadlessEngine();
  int late = 0, removed = 0;
  engine::FrameLoop::HookId second = 0;
  engine::FrameLoop::HookId first = engine->loop().Add(engine::FrameStage::kUpdate, [&] {
    // The test on second keeps the hook from adding another one should it run again.
    if (late == 0 && second == 0) second = engine->loop().Add(engine::FrameStage::kUpdate, [&] { ++late; });
  });
  engine::FrameLoop::HookId victim = engine->loop().Add(engine::FrameStage::kUpdate, [&] { ++removed; });
  // The new hook joins a stage that is already running and must wait, so late is still 0 here and
  // becomes 1 only in the next frame.
  engine->Frame(0.016f, false);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(removed, 1);
  engine->loop().Remove(victim);
  engine->loop().Remove(first);
  engine->Frame(0.016f, false);
  EXPECT_EQ(late, 1);
  EXPECT_EQ(removed, 1);
}

TEST(FrameLoop, HeadlessScreenshotHasTheCanvasSize) {
  auto engine = HeadlessEngine();
  auto shot = engine->Screenshot();
  ASSERT_TRUE(shot) << shot.error().message;
  EXPECT_EQ(shot.value().width, 750);
  EXPECT_EQ(shot.value().height, 1334);
}

}  // namespace
