// Test support: the game client as every client fixture boots it, through GameApp.
#pragma once

#include <functional>
#include <memory>

#include "app/GameApp.h"
#include "engine/base/Result.h"
#include "engine/runtime/Engine.h"
#include "engine/testing/TestDriver.h"

namespace testsupport {

// Boot() makes the GameApp with the fixture's options; the fixture then wires what is its own
// (listeners, hooks, a seed) before Start() builds the scene, makes the test driver and runs the
// scene's first frame, where the managers set up. The driver's waits let real time pass while
// any HTTP transfer (the request pipeline's or another) is in flight, while a battle's socket is
// open (GameApp::RequestsInFlight), and while the fixture's own busy predicates say so. Quit() ends the run and clears every single instance, so a test
// may boot again on the same data directory (a later launch).
class TestClient {
 public:
  TestClient() = default;
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  engine::Status Boot(const pellumo::GameApp::Options& options);
  engine::Status Start();
  // Boot and Start with nothing in between.
  engine::Status Launch(const pellumo::GameApp::Options& options);
  void Quit();

  bool running() const { return app_ != nullptr; }
  pellumo::GameApp& app() { return *app_; }
  engine::Engine& engine() { return app_->engine(); }
  engine::TestDriver& driver() { return *driver_; }
  // Further work the driver waits for in real time (an advertisement playing); kept across
  // launches.
  void AddBusy(std::function<bool()> busy) { busy_.push_back(std::move(busy)); }

 private:
  std::unique_ptr<pellumo::GameApp> app_;
  std::unique_ptr<engine::TestDriver> driver_;
  std::vector<std::function<bool()>> busy_;
};

}  // namespace testsupport
