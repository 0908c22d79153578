#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/boot/CoreRegistration.h"
#include "core/boot/Main.h"
#include "core/state/PlatformServices.h"
#include "core/boot/SingletonInstance.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/services/WallClock.h"
#include "engine/template/Templates.h"
#include "tests/support/TestEngine.h"

namespace coretest {

// A headless engine with the game's scene (Main, the background, the UI layer) on a virtual
// clock of 1/60 s per frame. The first screen is not shown; tests show what they need.
// Templates in tests/core/data/templates come before the game's own. Each test has its own empty
// user data directory (the store, logs), removed afterwards.
class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    pellumo::ResetSingletons();
    pellumo::Main::hooks() = {};
    pellumo::Main::hooks().showFirstScreen = [] {};
    static int serial = 0;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("pellumo-core-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(dataDir_);
    pellumo::PlatformServices::options() = {};
    pellumo::PlatformServices::options().dataDir = dataDir_;
    auto made = testsupport::MakeHeadlessEngine(PELLUMO_TEST_DATA);
    ASSERT_TRUE(made) << made.error().message;
    engine_ = std::move(made).value();
    pellumo::RegisterCoreComponents();
    auto scene = engine_->templates().Instantiate("Scene/Main", engine_->scene().root());
    ASSERT_TRUE(scene) << scene.error().message;
    runner_ = std::make_unique<engine::HeadlessRunner>(*engine_);
    runner_->RunFrames(1);  // Main's first frame: the managers set up
  }
  void TearDown() override {
    runner_.reset();
    engine_.reset();
    pellumo::ResetSingletons();
    pellumo::Main::hooks() = {};
    pellumo::PlatformServices::options() = {};
    engine::WallClock::Default().Reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  void PressBack() {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::kKeyDown;
    e.key = engine::Key::kEscape;
    engine_->InjectEvent(e);
    engine::InputEvent up = e;
    up.type = engine::InputEvent::Type::kKeyUp;
    runner_->RunFrames(1);
    engine_->InjectEvent(up);
  }
  void RunSeconds(float s) { runner_->RunSeconds(s); }
  void RunFrames(int n) { runner_->RunFrames(n); }

  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::HeadlessRunner> runner_;
  std::filesystem::path dataDir_;
};

}  // namespace coretest
