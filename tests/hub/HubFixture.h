// The client as the hub tests run it: a headless engine with the game's scene and the hub's
// panels, a test host that enciphers with the server's keys and records the other host calls,
// and the real game server in-process on loopback. The start-up chain logs in a new player.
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

namespace hubtest {

using Json = pellumo::wire::Json;

// Answers the pipeline's host calls with the embedded server's keys and records the rest
// (analytics reports with their three texts, ad calls by method name).
class TestHost : public pellumo::IHostActivity {
 public:
  explicit TestHost(const pellumo::wire::KeySet& keys) : cipher_(keys.body_key), signer_(keys.tk_key) {}
  pellumo::HostValue Call(std::string_view method, const std::vector<pellumo::HostValue>& args) override;

  struct Report {
    std::string category, eventName, param;
    bool operator==(const Report&) const = default;
  };
  std::vector<Report> reports;
  std::vector<std::string> otherCalls;  // "method(arg, arg)"

 private:
  pellumo::wire::BodyCipher cipher_;
  pellumo::wire::TkSigner signer_;
};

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

  std::filesystem::path root_, serverDir_, clientDir_;
  std::unique_ptr<pellumo::server::EmbeddedServer> server_;
  std::shared_ptr<TestHost> host_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::TestDriver> driver_;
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
