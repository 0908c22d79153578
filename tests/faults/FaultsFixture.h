// The whole game as a player runs it (every layer, the desktop host and its quick advertising
// stand-ins, the startup screen first), against the real game server behind a fault-injecting
// proxy, with request time-outs short enough that a hung server costs a second. Each test is a
// fresh install: its own data directory, shared with its own server (so they share the keys).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/panels/ModuleType.h"
#include "engine/testing/TestDriver.h"
#include "protocol/wire/CmdEnum.h"
#include "protocol/wire/WireRecord.h"
#include "server/EmbeddedServer.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClient.h"

namespace faults {

using pellumo::ModuleType;
using pellumo::wire::CmdEnum;
using pellumo::wire::Json;
using testsupport::FaultProxy;

// The kinds of failure every table runs through.
enum class Failure { kRefused, kHung, kStatus500, kErrorCode };
const char* Name(Failure failure);
constexpr Failure kFailures[] = {Failure::kRefused, Failure::kHung, Failure::kStatus500, Failure::kErrorCode};
// The error code the tables answer with: the server failed, nothing was changed.
constexpr int kFailureCode = 9008;
constexpr const char* kFailureText = "The server had a problem. Please try again.";
FaultProxy::Fault FaultOf(Failure failure);

// The balances as the server holds them (CONFIG asked directly, not through the proxy) or as the
// client shows and caches them.
struct Balances {
  int coin = 0, prop = 0, energy = 0;
  bool operator==(const Balances&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Balances& b);

class FaultsFixture : public ::testing::Test {
 protected:
  static constexpr const char* kHub = "Main/UICanvas/MainPanel";
  static constexpr const char* kAlertOk = "Main/UICanvas/AlertPanel/baseUI/Buttons/OkBtn";
  static constexpr const char* kAlertClose = "Main/UICanvas/AlertPanel/baseUI/CloseBtn";

  void SetUp() override;
  void TearDown() override;

  // Starts the server with the tables' rules changed by `overrides`, and the proxy in front.
  void StartServer(const Json& overrides = Json::object());
  // Starts the game (again) on this install; its requests go through the proxy.
  void Launch();
  void Quit();
  // Between the boot and the start of each launch (a test shortens a client setting there).
  virtual void BeforeStart() {}

  static std::string PathOf(CmdEnum cmd) { return std::string(pellumo::wire::DisplayText(cmd)); }
  void Inject(CmdEnum cmd, Failure failure) { proxy_->Inject(PathOf(cmd), FaultOf(failure)); }
  // The server is back and answers everything.
  void Heal() { proxy_->Clear(); }

  bool Shown(ModuleType type) const;
  bool WaitShown(ModuleType type, double cap = 20);
  bool AlertShown() const { return Shown(ModuleType::AlertPanel); }
  std::string AlertMessage() const;
  // Waits for an alert and its pop-in; false when none came within `cap` seconds.
  bool WaitAlert(double cap = 20);
  // Taps the visible alert's OK (or close) button after its pop-in.
  void TapAlert(bool close = false);
  // Closes alerts until none is visible or waiting (at most `most`).
  void CloseAlerts(int most = 5);
  void Tap(const std::string& path);
  // Runs until no request is in flight, then a little longer.
  bool Settle(double cap = 20);

  // The hub is the screen on top and takes taps: no loading cover, no alert, the startup screen
  // gone, and its shop button opens the shop (closed again).
  void ExpectHubUsable();
  // What happened, for a failure's message: the requests with their answers, the alert, the
  // panels shown.
  std::string Trace() const;
  // The buttons below `root` that are active, by path (for a failure's message).
  std::string Buttons(const std::string& root) const;
  // The player's balances on the server, asked for with the client's own session.
  Balances ServerBalances();
  // What the client caches, and what the hub's top bar shows (coins and energy; lanterns have
  // no place there), once the counters have rolled.
  Balances CachedBalances() const;
  void ExpectBalancesAsTheServers();

  testsupport::TempDir root_;
  std::filesystem::path dataDir_ = root_ / "install";
  std::unique_ptr<pellumo::server::EmbeddedServer> server_;
  std::unique_ptr<FaultProxy> proxy_;
  testsupport::TestClient client_;
  engine::TestDriver* driver_ = nullptr;
};

}  // namespace faults
