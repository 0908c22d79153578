// The game client as the hub tests play it: a headless engine with the game's scene and
// registrations, the desktop host (request cipher, analytics log, its own ads) with a quick
// rewarded-video stand-in, and the real game server on loopback with rules the test chooses and a
// clock it holds still. The client talks to the server exactly as it does in the game.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreRegistration.h"
#include "core/Main.h"
#include "core/ModuleManager.h"
#include "core/NativeCallUtil.h"
#include "core/PlatformServices.h"
#include "core/PlayerStateManager.h"
#include "core/SingletonInstance.h"
#include "engine/app/Engine.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/services/RandomSource.h"
#include "engine/template/Templates.h"
#include "engine/testing/TestDriver.h"
#include "host/AdMananger.h"
#include "host/DesktopHost.h"
#include "host/HostRegistration.h"
#include "host/MonetisationSettings.h"
#include "host/MonetisationSetup.h"
#include "host/desktop/DesktopAdService.h"
#include "host/desktop/RewardedVideoSimulator.h"
#include "hub/HubRegistration.h"
#include "modes/ModesRegistration.h"
#include "protocol/HttpManager.h"
#include "server/GameServer.h"
#include "server/rules/PlayerRules.h"
#include "server/store/SqliteStore.h"

namespace gametest {

class GameClientFixture : public ::testing::Test {
 protected:
  // 2026-03-14 12:00 UTC: mid-day, so nothing the tests do crosses into the next day.
  static constexpr std::int64_t kNow = 1773489600;

  void SetUp() override {
    static int serial = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("pellumo-game-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(root_);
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
    HttpManager().settings() = {};
    pellumo::HttpManager::SetEmbeddedServerUrl("");
    pellumo::PlatformServices::options() = {};
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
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

  // Starts the client on its own data directory (a later launch keeps the account) with the
  // layers' registrations, the desktop host and advertising.
  void Launch() {
    Quit();
    pellumo::ResetSingletons();
    pellumo::Main::hooks() = {};
    pellumo::Main::hooks().showFirstScreen = [] {};
    pellumo::PlatformServices::options() = {};
    pellumo::PlatformServices::options().dataDir = root_ / "client";
    engine::Engine::Options o;
    o.headless = true;
    o.resourceRoots = {PELLUMO_TEST_DATA};  // the test program's own templates first
    for (auto& r : engine::Resources::DefaultRoots()) o.resourceRoots.push_back(r);
    auto made = engine::Engine::Create(o);
    ASSERT_TRUE(made) << made.error().message;
    engine_ = std::move(made).value();
    engine::RandomSource::Default().Seed(7);  // the reels' order, so screenshots repeat

    pellumo::RegisterCoreComponents();
    pellumo::RegisterHostComponents();
    pellumo::RegisterModesComponents();
    pellumo::RegisterHubComponents();

    pellumo::MonetisationSettings ms;
    ms.mediationSdkKey = "test-sdk-key";
    ms.rewardedAdUnitId = "00aa11bb22cc33dd";
    ms.hostAds.loadSeconds = 0.05f;
    pellumo::MonetisationSettings::SetCurrent(ms);
    pellumo::DesktopHost::Options ho;
    ho.keys.bodyKey = keys_.body_key;
    ho.keys.tkKey = keys_.tk_key;
    ho.analyticsFile = root_ / "client" / "analytics.jsonl";
    host_ = std::make_shared<pellumo::DesktopHost>(ho);
    pellumo::NativeCallUtil::Instance().SetHost(host_);
    pellumo::MonetisationSetup::ConnectAdvertising(pellumo::MonetisationSetup::ServerAdConfig());

    auto& video = engine_->System<pellumo::RewardedVideoSimulator>();
    pellumo::RewardedSimulatorSettings quick;
    quick.initSeconds = 0.05f;
    quick.loadSeconds = 0.05f;
    quick.videoSeconds = 0.3f;
    quick.autoCloseSeconds = 0.4f;
    video.Configure(quick);
    engine_->System<pellumo::DesktopAdService>().Configure(ms.hostAds);
    host_->SetAds(pellumo::DesktopAdService::ForRunningEngine());

    auto scene = engine_->templates().Instantiate("Scene/Main", engine_->scene().root());
    ASSERT_TRUE(scene) << scene.error().message;
    pellumo::HttpManager::SetEmbeddedServerUrl(server_->base_url());
    driver_ = std::make_unique<engine::TestDriver>(*engine_);
    driver_->AddBusy([] { return pellumo::HttpManager::Instance().InFlight() > 0; });
    driver_->RunFrames(1);  // Main's first frame: the managers set up
  }

  void Quit() {
    driver_.reset();
    engine_.reset();
    host_.reset();
    pellumo::ResetSingletons();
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

  std::filesystem::path root_;
  pellumo::server::GameConfig config_;
  pellumo::wire::KeySet keys_;
  std::atomic<std::int64_t> now_{kNow};
  std::unique_ptr<pellumo::server::GameServer> server_;
  std::shared_ptr<pellumo::DesktopHost> host_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::TestDriver> driver_;
};

}  // namespace gametest
