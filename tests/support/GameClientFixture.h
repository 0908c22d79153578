// The game client as the hub and slot tests play it: the whole game booted headless, with the
// desktop host (request cipher, analytics log, its own ads) and a quick rewarded-video stand-in,
// against the real game server on loopback with rules the test chooses and a clock it holds
// still. The client talks to the server exactly as it does in the game.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/panels/ModuleManager.h"
#include "core/state/PlayerStateManager.h"
#include "engine/runtime/Engine.h"
#include "engine/services/RandomSource.h"
#include "engine/testing/TestDriver.h"
#include "host/desktop/DesktopHost.h"
#include "protocol/HttpManager.h"
#include "protocol/wire/BodyCipher.h"
#include "server/GameServer.h"
#include "server/rules/PlayerRules.h"
#include "server/store/SqliteStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClient.h"
#include "core/boot/Main.h"
#include "engine/template/Templates.h"

namespace gametest {

class GameClientFixture : public ::testing::Test {
 protected:
  // 2026-03-14 12:00 UTC: mid-day, so nothing the tests do crosses into the next day.
  static constexpr std::int64_t kNow = 1773489600;

  void SetUp() override {
    std::filesystem::create_directories(root_ / "server");
    std::filesystem::create_directories(root_ / "client");
    for (auto& k : keys_.body_key) k = 0x11;
    for (auto& k : keys_.tk_key) k = 0x22;
    for (auto& k : keys_.offerwall_secret) k = 0x33;
    config_.server.rate_limit_per_second = 0;
    config_.server.register_per_minute = 0;
    // The server's clock is held still, the client's runs on: neither may be held against the other.
    config_.server.request_window_seconds = 0;
    config_.quiz.min_answer_ms = 0;
  }
  void TearDown() override {
    Quit();
    if (server_) server_->Stop();
    server_.reset();
  }

  static pellumo::HttpManager& HttpManager() { return pellumo::HttpManager::Instance(); }

  // Starts the server with config_ (change it first) and its clock at now_.
  void StartServer() {
    pellumo::server::ServerOptions o;
    o.data_dir = (root_ / "server").string();
    o.config = config_;
    o.keys = keys_;
    o.read_environment = false;
    o.clock = [this] { return now_.load(); };
    o.log_level = pellumo::server::LogLevel::WARN;
    std::string error;
    server_ = pellumo::server::GameServer::Create(o, error);
    ASSERT_TRUE(server_) << error;
    ASSERT_TRUE(server_->Start(error)) << error;
  }

  // Starts the client on its own data directory (a later launch keeps the account) with every
  // layer, the desktop host with the server's keys and its advertising stand-ins, quick to load
  // and to play.
  void Launch() {
    nlohmann::json settings = {
        {"body_key", pellumo::wire::KeyToHex(keys_.body_key)},
        {"tk_key", pellumo::wire::KeyToHex(keys_.tk_key)},
        {"advertising",
         {{"mediation_sdk_key", "test-sdk-key"},
          {"rewarded_ad_unit_id", "00aa11bb22cc33dd"},
          {"rewarded_simulator",
           {{"init_seconds", 0.05}, {"load_seconds", 0.05}, {"video_seconds", 0.3}, {"auto_close_seconds", 0.4}}},
          {"host_ads", {{"load_seconds", 0.05}}}}}};
    std::ofstream(root_ / "client" / "settings.json") << settings.dump();
    pellumo::GameApp::Options o;
    o.headless = true;
    o.dataDir = root_ / "client";
    o.serverUrl = server_->base_url();
    o.extraResourceRoots = {PELLUMO_TEST_DATA};  // the test program's own templates first
    o.showFirstScreen = false;
    auto booted = client_.Boot(o);
    ASSERT_TRUE(booted) << booted.error().message;
    engine::RandomSource::Default().Seed(7);  // the reels' order, so screenshots repeat
    auto started = client_.Start();
    ASSERT_TRUE(started) << started.error().message;
    engine_ = &client_.engine();
    driver_ = &client_.driver();
    host_ = client_.app().desktopHost();
  }

  void Quit() {
    client_.Quit();
    engine_ = nullptr;
    driver_ = nullptr;
    host_ = nullptr;
  }

  // The start-up chain, from the common configuration to the sign-in week.
  bool RunChain() {
    HttpManager().RequestCommonConfig();
    return driver_->RunUntil([] { return HttpManager().SignConfigData() != nullptr && HttpManager().InFlight() == 0; });
  }
  // Runs frames until no request is in flight, then two more.
  bool Settle(double cap = 10) {
    const bool idle = driver_->RunUntil([] { return HttpManager().InFlight() == 0; }, cap);
    driver_->RunFrames(2);
    return idle;
  }
  bool RunUntil(const std::function<bool()>& done, double cap = 15) { return driver_->RunUntil(done, cap); }

  // Changes the player's row on the server, as earlier play would have (right answers, past
  // sign-ins). Call while no request is in flight.
  void EditPlayer(const std::function<void(pellumo::server::PlayerRow&)>& edit) {
    pellumo::server::SqliteStore::Options so;
    so.path = (root_ / "server" / "pellumo.db").string();
    so.connections = 1;
    pellumo::server::SqliteStore store(so);
    auto tx = store.Begin(true);
    auto row = tx->LoadPlayer(pellumo::PlayerStateManager::Instance().UserId());
    ASSERT_TRUE(row) << "no player " << pellumo::PlayerStateManager::Instance().UserId();
    edit(*row);
    tx->SavePlayer(*row);
    tx->Commit();
  }
  std::int64_t Today() const { return pellumo::server::DayNumber(now_, config_.day_offset_minutes); }

  // The analytics reports sent since `from` as "category event param", oldest first, of the
  // categories listed.
  std::vector<std::string> Reports(const std::vector<std::string>& categories, size_t from = 0) const {
    std::vector<std::string> out;
    const auto& lines = host_->Recorded();
    for (size_t i = from; i < lines.size(); ++i) {
      const auto& line = lines[i];
      if (line.value("method", "") != "reportEvent") continue;
      const std::string category = line.value("category", "");
      if (std::find(categories.begin(), categories.end(), category) == categories.end()) continue;
      out.push_back(category + " " + line.value("event", "") + " " + line.value("param", ""));
    }
    return out;
  }
  size_t ReportMark() const { return host_->Recorded().size(); }

  bool Visible(pellumo::ModuleType type) const { return pellumo::ModuleManager::Instance().ModuleIsShow(type); }
  // Taps a node, failing the test with the driver's reason when it cannot.
  void Tap(const std::string& path) {
    auto tapped = driver_->Tap(path);
    ASSERT_TRUE(tapped) << tapped.error().message;
  }
  // Writes a screenshot into the build's screenshot folder ("slot/machine_idle" and the like).
  void Screenshot(const std::string& name) {
    const auto file = std::filesystem::path(PELLUMO_BINARY_DIR) / "screenshots" / (name + ".png");
    std::filesystem::create_directories(file.parent_path());
    auto saved = driver_->SaveScreenshot(file);
    EXPECT_TRUE(saved) << saved.error().message;
  }

  testsupport::TempDir root_;
  pellumo::server::GameConfig config_;
  pellumo::wire::KeySet keys_;
  std::atomic<std::int64_t> now_{kNow};
  std::unique_ptr<pellumo::server::GameServer> server_;
  testsupport::TestClient client_;
  pellumo::DesktopHost* host_ = nullptr;
  engine::Engine* engine_ = nullptr;
  engine::TestDriver* driver_ = nullptr;
};

}  // namespace gametest
