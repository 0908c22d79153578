// The client as the hub and reward widget tests run it: every layer's components with the test
// program's templates first, a recording host that enciphers with the server's keys, and the
// real game server in-process on loopback. The start-up chain logs in a new player; the first
// screen is not shown.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleType.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "engine/runtime/Engine.h"
#include "engine/testing/TestDriver.h"
#include "protocol/HttpManager.h"
#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/KeyFile.h"
#include "server/EmbeddedServer.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClient.h"

namespace hubtest {

using Json = pellumo::wire::Json;

class HubFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // (Re)starts the server on its data directory with the built-in rules changed by `overrides`.
  void StartServer(const Json& overrides = Json::object());
  // Starts the client and runs the start-up chain for a new player; false when it did not end.
  bool Launch();

  // Runs frames until no request is in flight, then two more.
  bool Settle(double cap = 10);
  // Boots a test screen under the UI layer (above the panels shown so far).
  engine::Node* BootOnUi(const Json& tree);
  bool PanelVisible(pellumo::ModuleType type) const;
  // Writes a screenshot into the build folder; returns its path.
  std::filesystem::path Screenshot(const std::string& name);

  pellumo::HttpManager& http() { return pellumo::HttpManager::Instance(); }
  pellumo::wire::ConfigData& config() { return *http().ConfigData(); }

  testsupport::TempDir root_;
  std::filesystem::path serverDir_ = root_ / "server", clientDir_ = root_ / "client";
  std::unique_ptr<pellumo::server::EmbeddedServer> server_;
  std::shared_ptr<testsupport::RecordingHost> host_;
  testsupport::TestClient client_;
  engine::Engine* engine_ = nullptr;
  engine::TestDriver* driver_ = nullptr;
};

// Every event of the given types dispatched on a dispatcher, in order.
class EventRecorder {
 public:
  EventRecorder(pellumo::EventDispatcher& dispatcher, std::vector<pellumo::EventType> types);
  ~EventRecorder();
  std::vector<pellumo::EventType> seen;

 private:
  pellumo::EventDispatcher& dispatcher_;
  std::vector<pellumo::EventType> types_;
};

}  // namespace hubtest
