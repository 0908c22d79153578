#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/boot/CoreRegistration.h"
#include "core/boot/Main.h"
#include "core/boot/SingletonInstance.h"
#include "core/state/PlatformServices.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/WallClock.h"
#include "engine/template/Templates.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClient.h"

namespace coretest {

// The game's scene (Main, the background, the UI layer) headless on a virtual clock of 1/60 s
// per frame, with the application core's components (more with `layers_`, set before SetUp), a
// recording host and no game server. The first screen is not shown; tests show what they need.
// The test program's templates (its data/templates) come before the game's own. Each test has
// its own empty user data directory, removed afterwards.
class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    pellumo::GameApp::Options o;
    o.headless = true;
    o.dataDir = dataDir_;
    o.embeddedServer = false;
    o.host = host_;
    o.extraResourceRoots = {PELLUMO_TEST_DATA};
    o.layers = layers_;
    o.showFirstScreen = false;
    auto launched = client_.Launch(o);
    ASSERT_TRUE(launched) << launched.error().message;
    engine_ = &client_.engine();
    runner_ = &client_.driver().runner();
  }
  void TearDown() override { client_.Quit(); }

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

  pellumo::GameApp::Layers layers_ = pellumo::GameApp::Layers::kCore;
  testsupport::TempDir tempDir_;
  const std::filesystem::path dataDir_ = tempDir_.Path();
  std::shared_ptr<testsupport::RecordingHost> host_ = std::make_shared<testsupport::RecordingHost>();
  testsupport::TestClient client_;
  engine::Engine* engine_ = nullptr;
  engine::HeadlessRunner* runner_ = nullptr;
};

}  // namespace coretest
