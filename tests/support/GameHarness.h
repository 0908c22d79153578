#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/GameApp.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "engine/runtime/Engine.h"
#include "engine/services/WallClock.h"
#include "engine/testing/TestDriver.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClient.h"

namespace e2e {

// The whole game, headless, against the embedded server (or a server of the test's) in a fresh
// data directory: boot, the scene, and a test driver whose waits let real time pass while
// requests are in flight.
// Launch() can be called again to restart the game on the same data (a second launch).
class GameHarness : public ::testing::Test {
 protected:
  void SetUp() override { engine::WallClock::Default().Reset(); }
  void TearDown() override { Quit(); }

  // Advertising stand-ins that play short and close by themselves, as a player would close them.
  static constexpr const char* kQuickAds = R"({"advertising": {
      "rewarded_simulator": {"init_seconds": 0.1, "load_seconds": 0.2, "video_seconds": 0.5, "auto_close_seconds": 0},
      "host_ads": {"load_seconds": 0.1, "countdown_seconds": 1, "auto_close_seconds": 0.2}}})";

  // Starts the game (again) on this test's data directory and runs its first frame. With
  // `settings`, the client's settings file is written first.
  void Launch(const char* settings = nullptr) {
    client_.Quit();
    if (settings) std::ofstream(dataDir_ / "settings.json") << settings;
    pellumo::GameApp::Options o;
    o.headless = true;
    o.dataDir = dataDir_;
    o.pinnedClock = pinned_;
    o.serverUrl = serverUrl_;
    auto launched = client_.Launch(o);
    ASSERT_TRUE(launched) << launched.error().message;
    app_ = &client_.app();
    driver_ = &client_.driver();
  }
  void Quit() {
    client_.Quit();
    app_ = nullptr;
    driver_ = nullptr;
  }

  bool Shown(pellumo::ModuleType type) { return pellumo::ModuleManager::Instance().ModuleIsShow(type); }
  // Runs until the panel is visible (or a real-time cap passes).
  bool WaitShown(pellumo::ModuleType type, double cap = 20) {
    return driver_->RunUntil([&] { return Shown(type); }, cap);
  }
  // Taps a node by its path, failing the test when it cannot be tapped.
  void Tap(const std::string& path) {
    auto tapped = driver_->Tap(path);
    ASSERT_TRUE(tapped) << tapped.error().message;
  }
  void Advance(std::chrono::seconds by) { engine::WallClock::Default().Advance(by); }
  // Pins the wall clock to a fixed moment, so calendar rules (a later day) do not depend on
  // the day the test runs.
  void PinClock(int year, unsigned month, unsigned day, int hour = 12) {
    using namespace std::chrono;
    pinned_ = sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} + hours{hour};
    engine::WallClock::Default().Reset();  // also forgets earlier Advance()s
    engine::WallClock::Default().Pin(*pinned_);  // now, and at every later launch
  }

  testsupport::TempDir tempDir_;
  const std::filesystem::path dataDir_ = tempDir_.Path();
  std::optional<std::chrono::system_clock::time_point> pinned_;
  std::string serverUrl_;  // a server of the test's own; empty: the game's embedded one
  testsupport::TestClient client_;
  pellumo::GameApp* app_ = nullptr;
  engine::TestDriver* driver_ = nullptr;
};

}  // namespace e2e
