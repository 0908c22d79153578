/*
 * Drives a real client against a test server, with a proxy between them that can break chosen
 * requests. StartServer has to come before Launch, which gives the client the proxy's address, and
 * driver_ is null until Launch has succeeded. After a failure, tests let requests finish with
 * Settle, dismiss messages with CloseAlerts, then call the Expect checks. Those compare three
 * views of the player's balances: the server's answer, fetched around the proxy, the client's
 * cached config and the digits drawn on the hub.
 */
#include "FaultsFixture.h"

#include <ctime>
#include <fstream>
#include <functional>
#include <ostream>

#include "app/GameApp.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/AlertPanel.h"
#include "core/panels/ModuleManager.h"
#include "core/state/PlayerStateManager.h"
#include "engine/scene/Node.h"
#include "engine/services/WallClock.h"
#include "engine/widgets/Button.h"
#include "protocol/HttpManager.h"
#include "server/GameServer.h"
#include "server/http/LoopbackClient.h"
#include "tests/support/TestServer.h"

namespace faults {

using pellumo::HttpManager;
using pellumo::ModuleManager;

// These words end up in the generated test names, so they have to stay distinct and free of spaces
// and punctuation, which GoogleTest rejects there.
const char* Name(Failure failure) {
  switch (failure) {
    case Failure::kRefused: return "refused";
    case Failure::kHung: return "hung";
    case Failure::kStatus500: return "http500";
    case Failure::kErrorCode: return "code9008";
  }
  return "?";
}

FaultProxy::Fault FaultOf(Failure failure) {
  switch (failure) {
    case Failure::kRefused: return FaultProxy::Fault::Refused();
    case Failure::kHung: return FaultProxy::Fault::Hung();
    case Failure::kStatus500: return FaultProxy::Fault::Status(500, "Internal Server Error");
    // The same text is what the command test expects to read in the alert, so the error code has
    // to travel with kFailureText.
    case Failure::kErrorCode: return FaultProxy::ErrorCode(kFailureCode, kFailureText);
  }
  return {};
}

// GoogleTest prints through this operator when a balance comparison fails, so both sides appear as
// readable amounts.
std::ostream& operator<<(std::ostream& out, const Balances& b) {
  return out << "{coin " << b.coin << ", lanterns " << b.prop << ", energy " << b.energy << "}";
}

void FaultsFixture::SetUp() {
  engine::WallClock::Default().Reset();
  std::filesystem::create_directories(dataDir_);
}

// The client quits while its server still exists, then the proxy goes before the server whose port
// it forwards to.
void FaultsFixture::TearDown() {
  Quit();
  proxy_.reset();
  server_.reset();
}

void FaultsFixture::StartServer(const Json& overrides) {
  proxy_.reset();
  server_.reset();
  // Energy does not come back by itself while a table runs, so what the hub shows and what the
  // server holds can be compared at any moment; a new account can pay for a few games and props.
  Json rules = {{"energy", {{"regen_seconds", 86400}}},
                {"player", {{"start_coin", 2000}, {"start_prop", 20}, {"start_energy", 20}}}};
  // Objects merge member by member, while arrays and plain values are replaced. An override of
  // {"player": {"start_coin": 60000}} therefore turns 2000 coins into 60000 and leaves start_prop
  // and start_energy at 20.
  rules.merge_patch(overrides);
  std::string error;
  server_ = testsupport::StartTestServer(dataDir_, root_ / "rules.json", rules, &error);
  ASSERT_TRUE(server_) << error;
  proxy_ = std::make_unique<FaultProxy>(server_->server().port());
}

void FaultsFixture::Launch() {
  Quit();
  // A referrer, so a fresh registration also sends the app report; requests that hang give up
  // after a second; the advertisements play short and close by themselves.
  const Json settings = {
      {"referrers", "utm_source=faults"},
      {"http_timeout_seconds", 1},
      {"advertising",
       {{"rewarded_simulator",
         {{"init_seconds", 0.05}, {"load_seconds", 0.05}, {"video_seconds", 0.3}, {"auto_close_seconds", 0}}},
        {"host_ads", {{"load_seconds", 0.05}, {"countdown_seconds", 1}, {"auto_close_seconds", 0.2}}}}}};
  // The temporary stream closes at the end of this statement, so the file is complete before Boot
  // is called on the same directory.
  std::ofstream(dataDir_ / "settings.json") << settings.dump();
  pellumo::GameApp::Options o;
  o.headless = true;
  o.dataDir = dataDir_;
  o.serverUrl = proxy_->url();
  auto booted = client_.Boot(o);
  ASSERT_TRUE(booted) << booted.error().message;
  // Hook for a derived fixture to change options after Boot and before anything starts; the battle
  // tests shorten the socket's reconnection delay here.
  BeforeStart();
  auto started = client_.Start();
  ASSERT_TRUE(started) << started.error().message;
  driver_ = &client_.driver();
}

void FaultsFixture::Quit() {
  client_.Quit();
  // The driver belongs to client_, so the pointer is dropped with the session it came from.
  driver_ = nullptr;
}

bool FaultsFixture::Shown(ModuleType type) const { return ModuleManager::Instance().ModuleIsShow(type); }

bool FaultsFixture::WaitShown(ModuleType type, double cap) {
  return driver_->RunUntil([&] { return Shown(type); }, cap);
}

// Empty when no alert is up, so the text of one already closed is not reported.
std::string FaultsFixture::AlertMessage() const {
  auto* alert = ModuleManager::Instance().Get<pellumo::AlertPanel>(ModuleType::AlertPanel);
  return alert && AlertShown() ? alert->shownMessage() : "";
}

bool FaultsFixture::WaitAlert(double cap) {
  if (!WaitShown(ModuleType::AlertPanel, cap)) return false;
  driver_->RunSeconds(0.3f);  // its pop-in
  return true;
}

void FaultsFixture::TapAlert(bool close) {
  ASSERT_TRUE(WaitAlert()) << "no alert to tap";
  Tap(close ? kAlertClose : kAlertOk);
  driver_->RunFrames(2);
}

// Alerts can queue, so each pass waits a moment for the next to appear before looking. With two
// queued, passes 0 and 1 tap and pass 2 returns. An alert still up after the last pass is not
// reported here; ExpectHubUsable catches it.
void FaultsFixture::CloseAlerts(int most) {
  for (int i = 0; i < most; ++i) {
    driver_->RunSeconds(0.2f);
    if (!AlertShown()) return;
    TapAlert();
  }
}

void FaultsFixture::Tap(const std::string& path) {
  auto tapped = driver_->Tap(path);
  ASSERT_TRUE(tapped) << tapped.error().message;
}

// The result tells whether the requests ended within the cap. The extra 0.3 seconds run either
// way, giving screens time to react, and a request begun during them does not change the result.
bool FaultsFixture::Settle(double cap) {
  const bool idle = driver_->RunUntil([] { return HttpManager::Instance().InFlight() == 0; }, cap);
  driver_->RunSeconds(0.3f);
  return idle;
}

void FaultsFixture::ExpectHubUsable() {
  EXPECT_TRUE(Shown(ModuleType::MainPanel)) << "the hub is not shown";
  EXPECT_FALSE(Shown(ModuleType::LoginPanel)) << "the startup screen is still up";
  EXPECT_FALSE(Shown(ModuleType::LoadingPanel)) << "the loading cover is stuck";
  EXPECT_FALSE(AlertShown()) << "an alert is left: " << AlertMessage();
  // Whatever the hub opened on its own (the sign-in of a returning player) is closed first.
  for (ModuleType over : {ModuleType::SignPanel, ModuleType::RewardAlertPanel}) {
    if (!Shown(over)) continue;
    ModuleManager::Instance().Hide(over);
    driver_->RunSeconds(0.5f);
  }
  // A real tap that must open the shop shows that input reaches the hub, which the visibility
  // checks above cannot.
  auto tapped = driver_->Tap(std::string(kHub) + "/Body/Buttons/Shop");
  ASSERT_TRUE(tapped) << "the hub takes no tap: " << tapped.error().message;
  ASSERT_TRUE(WaitShown(ModuleType::ShopPanel, 10)) << "the hub's shop button opens nothing";
  ModuleManager::Instance().Hide(ModuleType::ShopPanel);
  driver_->RunSeconds(0.5f);
}

std::string FaultsFixture::Trace() const {
  std::string out = "\nrequests:";
  for (const auto& e : proxy_->exchanges()) out += " " + e.path + "=" + std::to_string(e.status);
  out += "\nalert: \"" + AlertMessage() + "\"";
  if (auto* alert = ModuleManager::Instance().Get<pellumo::AlertPanel>(ModuleType::AlertPanel))
    out += " (" + std::to_string(alert->waiting()) + " waiting)";
  out += "\npanels shown:";
  // Relies on the panel types being numbered from 0 without gaps up to kModuleTypeCount.
  for (int i = 0; i < pellumo::kModuleTypeCount; ++i) {
    const auto type = static_cast<ModuleType>(i);
    if (Shown(type)) out += " " + std::string(pellumo::ToString(type));
  }
  out += "\nin flight: " + std::to_string(HttpManager::Instance().InFlight());
  return out;
}

std::string FaultsFixture::Buttons(const std::string& root) const {
  std::string out;
  std::function<void(const engine::Node&, const std::string&)> walk = [&](const engine::Node& node,
                                                                          const std::string& path) {
    // An inactive node hides its whole subtree, so the walk stops there.
    if (!node.activeSelf()) return;
    if (node.GetComponent<engine::Button>()) out += "\n  " + path;
    for (const auto& child : node.children()) walk(*child, path + "/" + child->name());
  };
  if (const engine::Node* node = driver_->Find(root)) walk(*node, root);
  return out;
}

// Asks the server directly with the player's own id and token, so injected faults cannot touch the
// request and the proxy's counts do not include it. Needs a logged-in player.
Balances FaultsFixture::ServerBalances() {
  auto& player = pellumo::PlayerStateManager::Instance();
  const Json form = {{"version_code", 6}, {"user_id", player.UserId()}, {"time", std::time(nullptr)},
                     {"device_id", ""}, {"platform", 1}};
  auto& native = pellumo::NativeCallUtil::Instance();
  pellumo::server::LoopbackClient direct("127.0.0.1", server_->server().port());
  const auto answer = direct.Send("POST", PathOf(CmdEnum::CONFIG),
                                  {{"Authorization", player.Token()}, {"tk", native.GetTKString()}},
                                  native.Encryption(form.dump()));
  Balances b;
  EXPECT_TRUE(answer.ok) << answer.error;
  // Malformed text gives a discarded value instead of an exception, and the is_object test below
  // then fails.
  const Json envelope = Json::parse(answer.body, nullptr, false);
  EXPECT_TRUE(envelope.is_object() && envelope.value("code", -1) == 0) << answer.body;
  if (!envelope.is_object() || !envelope.contains("data")) return b;
  const Json& data = envelope["data"];
  // A missing field becomes -1, so it cannot pass for a real balance of zero.
  b.coin = data.value("coin", -1);
  b.prop = data.value("prop", -1);
  b.energy = data.contains("energy") ? data["energy"].value("energy", -1) : -1;
  return b;
}

Balances FaultsFixture::CachedBalances() const {
  Balances b{-1, -1, -1};
  if (const auto* config = HttpManager::Instance().ConfigData()) {
    b.coin = config->coin;
    b.prop = config->prop;
    b.energy = config->energy.energy;
  }
  return b;
}

void FaultsFixture::ExpectBalancesAsTheServers() {
  const Balances server = ServerBalances();
  EXPECT_EQ(CachedBalances(), server) << "the client's balances are not the server's";
  if (!Shown(ModuleType::MainPanel)) return;
  driver_->RunSeconds(2.0f);  // the counters roll to their values
  // Keeps only the digits, so "1,250" reads as 1250. An unreadable node or a text without digits
  // gives -1.
  auto number = [&](const std::string& path) {
    auto state = driver_->Read(std::string(kHub) + path);
    if (!state) return -1;
    std::string digits;
    for (char c : state.value().text)
      if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? -1 : std::stoi(digits);
  };
  // Only coins and energy are read from the hub; lanterns are compared in the cache alone.
  EXPECT_EQ(number("/TopBar/CoinCounter/Value"), server.coin) << "the hub shows other coins than the server holds";
  EXPECT_EQ(number("/TopBar/EnergyGroup/Value"), server.energy) << "the hub shows other energy than the server holds";
}

}  // namespace faults
