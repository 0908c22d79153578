// The client as the protocol tests run it: the game booted with the application core's
// components only, a recording host with the server's keys, and the real game server behind a
// fault-injecting proxy on loopback. A test may launch the client several times on the same
// data directory (a later launch of the same install).
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleType.h"
#include "core/bus/ServerReturn.h"
#include "engine/runtime/Engine.h"
#include "engine/testing/TestDriver.h"
#include "protocol/HttpManager.h"
#include "server/EmbeddedServer.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClient.h"

namespace protocoltest {

using pellumo::CmdEnum;
using pellumo::EventType;
using pellumo::HttpManager;
using pellumo::ServerReturn;
using pellumo::wire::Json;
using testsupport::FaultProxy;
using testsupport::RefusingUrl;

// Every event dispatched on one dispatcher, in order, with its payload.
class EventLog {
 public:
  struct Entry {
    EventType type;
    std::any payload;
  };
  void Listen(pellumo::EventDispatcher& dispatcher);
  void Clear() { entries.clear(); }
  std::vector<EventType> Types() const;
  // The types other than SERVER_RETURN, in order.
  std::vector<EventType> Announcements() const;
  std::vector<ServerReturn> ServerReturns() const;
  // The payload of the only event of `type` (fails the test when there is not exactly one).
  template <typename T>
  T Only(EventType type) const {
    const T* found = nullptr;
    int count = 0;
    for (const Entry& e : entries)
      if (e.type == type) {
        ++count;
        found = std::any_cast<T>(&e.payload);
      }
    EXPECT_EQ(count, 1) << "events of type " << pellumo::ToString(type);
    EXPECT_NE(found, nullptr) << "payload of " << pellumo::ToString(type);
    return found ? *found : T{};
  }
  std::vector<Entry> entries;
};

std::vector<std::string> Paths(std::initializer_list<CmdEnum> commands);
std::string PathOf(CmdEnum command);

class ClientFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // (Re)starts the server on the same data directory with the test rules changed by `overrides`
  // (merged over them), and the proxy in front of it.
  void StartServer(const Json& overrides = Json::object());
  // Starts the client on its data directory; `settings` are the pipeline's for this launch.
  void Launch();
  void Quit();
  // Forgets everything the client stored (a fresh install).
  void WipeClient();

  // Runs frames until no send is in flight (real-time cap in seconds).
  bool Settle(double cap = 10);
  // Runs the start-up chain from its first command to its end.
  bool RunChain();

  HttpManager& http() { return HttpManager::Instance(); }
  // The request record of the last exchange for `command` (fails when there is none).
  Json LastRequest(CmdEnum command);
  Json LastAnswerData(CmdEnum command);

  bool AlertVisible() const;
  std::string AlertTitle() const;
  std::string AlertMessage() const;
  // Waits for the alert's pop-in, then taps its close or OK button.
  void TapAlert(bool closeButton);
  bool PanelVisible(pellumo::ModuleType type) const;
  // The payload of the reward animation panel's last accepted show; nullopt when never shown.
  std::optional<pellumo::RewardAnimationType> RewardAnimation() const;
  std::vector<std::string> OpenedUrls() const;
  // The log lines written since SetUp, and the URLs of the "http request" lines (the send order).
  std::vector<std::string> LogLines() const;
  std::vector<std::string> SentUrls() const;

  testsupport::TempDir root_;
  std::filesystem::path serverDir_ = root_ / "server", clientDir_ = root_ / "client";
  std::unique_ptr<pellumo::server::EmbeddedServer> server_;
  std::unique_ptr<FaultProxy> proxy_;
  pellumo::wire::KeySet keys_;
  std::shared_ptr<testsupport::RecordingHost> host_;
  HttpManager::Settings settings_;  // applied at Launch; empty bases go to the proxy
  HttpManager::Hooks hooks_;        // applied at Launch
  testsupport::TestClient client_;
  engine::Engine* engine_ = nullptr;
  engine::TestDriver* driver_ = nullptr;
  EventLog events_;    // on HttpManager
  int networkErrors_ = 0;  // NETWORK_ERROR on GamesManager
  mutable std::mutex logMutex_;
  std::vector<std::string> logLines_;
};

}  // namespace protocoltest
