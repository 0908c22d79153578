/*
 * Boot, Start and Quit carry one client through its run. Boot quits first, so two runs never
 * overlap, and Start returns an error without a booted app.
 */
#include "tests/support/TestClient.h"

#include "core/boot/SingletonInstance.h"
#include "engine/services/WallClock.h"

namespace testsupport {

TestClient::~TestClient() {
  Quit();
  engine::WallClock::Default().Reset();
}

engine::Status TestClient::Boot(const pellumo::GameApp::Options& options) {
  Quit();
  auto booted = pellumo::GameApp::Boot(options);
  if (!booted) return booted.error();
  app_ = std::move(booted).value();
  return engine::Status::Ok();
}

engine::Status TestClient::Start() {
  if (!app_) return engine::Error{"TestClient::Start: Boot first"};
  // After a failure here the app stays but there is no driver, so driver() must not be called.
  if (auto started = app_->StartScene(); !started) return started;
  driver_ = std::make_unique<engine::TestDriver>(app_->engine());
  driver_->AddBusy(&pellumo::GameApp::RequestsInFlight);
  for (auto& busy : busy_) driver_->AddBusy(busy);
  driver_->RunFrames(1);  // Main's first frame: the managers set up
  return engine::Status::Ok();
}

engine::Status TestClient::Launch(const pellumo::GameApp::Options& options) {
  if (auto booted = Boot(options); !booted) return booted;
  return Start();
}

void TestClient::Quit() {
  // The driver was made on the app's engine, so it goes before the app.
  driver_.reset();
  app_.reset();
  pellumo::ResetSingletons();
}

}  // namespace testsupport
