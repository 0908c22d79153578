#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/bus/EventDispatcher.h"
#include "core/boot/Main.h"
#include "engine/testing/TestDriver.h"
#include "tests/support/CoreFixture.h"

namespace hosttest {

// The core test scene with the host layer's components registered, the host's messages to Main
// recorded in order, and a test driver on the same engine for taps and screenshots.
class SceneFixture : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    layers_ = pellumo::GameApp::Layers::kHost;
    CoreFixture::SetUp();
    pellumo::Main::hooks().onAdCallback = [this](const std::string& name, int result) {
      messages_.push_back("OnAdCallback " + name + "," + std::to_string(result));
    };
    pellumo::Main::hooks().onAdLoadSuccess = [this](const std::string& name) {
      messages_.push_back("OnAdLoadSuccessCallback " + name);
    };
    skip_ = pellumo::EventListener([this](const pellumo::BaseEvent&) { messages_.push_back("SKIP_SPLASH_AD"); });
    pellumo::GlobalDispatcher::Instance().AddEventListener(pellumo::EventType::SKIP_SPLASH_AD, skip_);
    driver_ = std::make_unique<engine::TestDriver>(*engine_);
  }
  void TearDown() override {
    driver_.reset();
    CoreFixture::TearDown();
  }

  // Messages since the last call.
  std::vector<std::string> TakeMessages() { return std::exchange(messages_, {}); }

  std::unique_ptr<engine::TestDriver> driver_;
  std::vector<std::string> messages_;
  pellumo::EventListener skip_;
};

}  // namespace hosttest
