#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/Engine.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace enginetest {

// A headless engine on a virtual clock whose frames last `kFrame` seconds (a power of two, so
// sums of frame times are exact and "after N frames" means exactly N * kFrame seconds).
class HeadlessEngineTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.25f;

  void SetUp() override {
    engine::Engine::Options o;
    o.headless = true;
    auto made = engine::Engine::Create(o);
    ASSERT_TRUE(made) << made.error().message;
    engine_ = std::move(made).value();
    runner_ = std::make_unique<engine::HeadlessRunner>(*engine_, kFrame);
  }
  void TearDown() override {
    runner_.reset();
    engine_.reset();
  }

  engine::Node* Root() { return engine_->scene().root(); }
  engine::Node* NewNode(const char* name = "n") { return Root()->CreateChild(name); }
  void Frames(int count) { runner_->RunFrames(count); }
  engine::Time& Clock() { return engine_->time(); }

  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::HeadlessRunner> runner_;
};

}  // namespace enginetest
