#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/GameApp.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "core/boot/SingletonInstance.h"
#include "engine/runtime/Engine.h"
#include "engine/services/HttpService.h"
#include "engine/services/WallClock.h"
#include "engine/testing/TestDriver.h"

namespace e2e {

// The whole game, headless, against the embedded server in a fresh data directory: boot, the
// scene, and a test driver whose waits let real time pass while requests are in flight.
// Launch() can be called again to restart the game on the same data (a second launch).
class GameHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir_ = std::filesystem::temp_directory_path() /
               ("pellumo-e2e-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dataDir_);
    engine::WallClock::Default().Reset();
  }
  void TearDown() override {
    Quit();
    engine::WallClock::Default().Reset();
    std::filesystem::remove_all(dataDir_);
  }

  // Advertising stand-ins that play short and close by themselves, as a player would close them.
  static constexpr const char* kQuickAds = R"({"advertising": {
      "rewarded_simulator": {"init_seconds": 0.1, "load_seconds": 0.2, "video_seconds": 0.5, "auto_close_seconds": 0},
      "host_ads": {"load_seconds": 0.1, "countdown_seconds": 1, "auto_close_seconds": 0.2}}})";

  // Starts the game (again) on this test's data directory and runs its first frame. With
  // `settings`, the client's settings file is written first.
  void Launch(const char* settings = nullptr) {
    Quit();
    if (settings) {
      std::filesystem::create_directories(dataDir_);
      std::ofstream(dataDir_ / "settings.json") << settings;
    }
    pellumo::GameApp::Options o;
    o.headless = true;
    o.dataDir = dataDir_;
    auto booted = pellumo::GameApp::Boot(o);
    ASSERT_TRUE(booted) << booted.error().message;
    app_ = std::move(booted).value();
    driver_ = std::make_unique<engine::TestDriver>(app_->engine());
    driver_->AddBusy([] {
      auto* http = engine::Engine::Get().FindSystem<engine::HttpService>();
      return http && http->client().InFlight() > 0;
    });
    auto started = app_->StartScene();
    ASSERT_TRUE(started) << started.error().message;
    driver_->RunFrames(1);
  }
  void Quit() {
    driver_.reset();
    app_.reset();
    pellumo::ResetSingletons();
    pellumo::Main::hooks() = {};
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
    auto date = sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
    engine::WallClock::Default().Reset();  // also forgets earlier Advance()s
    engine::WallClock::Default().Pin(date + hours{hour});
  }

  std::filesystem::path dataDir_;
  std::unique_ptr<pellumo::GameApp> app_;
  std::unique_ptr<engine::TestDriver> driver_;
};

}  // namespace e2e
