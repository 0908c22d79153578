#pragma once
// The game as the client benches run it: booted with a data folder of its own and its embedded
// server, stepped by the test driver (which keeps stepping while requests are in flight), and
// brought up to its hub.

#include "app/GameApp.h"
#include "core/panels/ModuleManager.h"
#include "engine/testing/TestDriver.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <memory>

namespace bench {

inline bool HubShown() {
  return pellumo::ModuleManager::Instance().ModuleIsShow(pellumo::ModuleType::MainPanel);
}

struct BenchGame {
  testsupport::TempDir dir;
  std::unique_ptr<pellumo::GameApp> app;
  std::unique_ptr<engine::TestDriver> driver;

  ~BenchGame() {
    driver.reset();  // the driver steps the app's engine: gone first
    app.reset();
  }

  bool Boot(bool headless = true) {
    pellumo::GameApp::Options o;
    o.headless = headless;
    o.dataDir = dir.Path();
    auto booted = pellumo::GameApp::Boot(o);
    if (!booted) {
      std::fprintf(stderr, "%s\n", booted.error().message.c_str());
      return false;
    }
    app = std::move(booted).value();
    driver = std::make_unique<engine::TestDriver>(app->engine());
    driver->AddBusy([] { return pellumo::GameApp::RequestsInFlight(); });
    return true;
  }

  // Starts the first scene and runs until the hub shows, then `settle` seconds more (past its
  // entrance).
  bool ShowHub(float settle = 1.0f) {
    if (!app->StartScene()) return false;
    if (!driver->RunUntil(HubShown, 30)) {
      std::fprintf(stderr, "the hub did not show\n");
      return false;
    }
    driver->RunSeconds(settle);
    return true;
  }
};

}  // namespace bench
