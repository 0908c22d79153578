#include "app/tour/Tour.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "protocol/wire/WireRecord.h"
#include "server/EmbeddedServer.h"
#include "server/rules/GameConfig.h"
#include "engine/runtime/Engine.h"
#include "engine/testing/TestDriver.h"

namespace pellumo {

Tour::Tour(GameApp& app, engine::TestDriver& driver, std::filesystem::path dir)
    : app_(app), driver_(driver), dir_(std::move(dir)) {}

engine::Status Tour::Shot(const std::string& panel, const std::string& name) {
  std::string file = (name.empty() ? panel : name) + ".png";
  // Let a frame or two settle what the last step changed (texts re-rendered, tweens started).
  driver_.RunFrames(2);
  if (auto saved = driver_.SaveScreenshot(dir_ / file); !saved) return saved;
  index_.push_back({panel, file});
  std::printf("tour: %s\n", file.c_str());
  return engine::Status::Ok();
}

bool Tour::WaitFor(const std::function<bool()>& done, double realSecondsCap) {
  return driver_.RunUntil(done, realSecondsCap);
}

void Tour::Run(float seconds) { driver_.RunSeconds(seconds); }

bool Tour::AdvanceServerClock(std::int64_t seconds) {
  server::EmbeddedServer* embedded = app_.embeddedServer();
  if (!serverOffset_ || !embedded) return false;
  *serverOffset_ += seconds;
  embedded->server().RunDrawSchedule();
  return true;
}

engine::Status Tour::WriteIndex() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& e : index_) list.push_back({{"panel", e.panel}, {"file", e.file}});
  std::ofstream out(dir_ / "index.json");
  if (!out) return engine::Error{"cannot write " + (dir_ / "index.json").string()};
  out << list.dump(2) << "\n";
  return engine::Status::Ok();
}

namespace {

// The walk itself, on the data directory `data`.
int Walk(const std::filesystem::path& dir, const std::string& serverUrl, const std::filesystem::path& data) {
  std::error_code ec;
  // Advertisements short enough to photograph that close by themselves, as a player would close
  // them (a video after it has played to its end), unless the data directory already has settings.
  if (!std::filesystem::exists(data / "settings.json")) {
    std::filesystem::create_directories(data, ec);
    std::ofstream(data / "settings.json") << R"({"advertising": {
      "rewarded_simulator": {"init_seconds": 0.1, "load_seconds": 0.3, "video_seconds": 2, "auto_close_seconds": 2.5},
      "host_ads": {"load_seconds": 0.2, "countdown_seconds": 3, "auto_close_seconds": 0.5}}})";
  }
  // The tour's own server rules: the first draw ticket has no house weight, so the tour's lone
  // stake wins it and the prize's screens can be photographed, and small stakes, which a second
  // walk on the same data can still pay (the other tickets keep theirs).
  const std::filesystem::path rules = data / "tour-rules.json";
  if (!std::filesystem::exists(rules)) {
    server::DrawSettings draw;
    draw.tickets.front().house_weight = 0;
    draw.tickets.front().bet_coins = {10, 20, 50};
    nlohmann::ordered_json file = {{"draw", wire::ToJson(draw)}};
    std::ofstream(rules) << file.dump(2) << "\n";
  }
  auto serverOffset = std::make_shared<std::atomic<std::int64_t>>(0);
  GameApp::Options o;
  o.headless = true;
  o.dataDir = data;
  o.serverUrl = serverUrl;
  o.serverRulesFile = rules;
  o.serverClock = [serverOffset] {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + serverOffset->load();
  };
  auto booted = GameApp::Boot(o);
  if (!booted) {
    std::fprintf(stderr, "pellumo: %s\n", booted.error().message.c_str());
    return 1;
  }
  auto app = std::move(booted).value();
  engine::TestDriver driver(app->engine());
  // Real time passes while requests are in flight, so the server's answers arrive.
  driver.AddBusy(&GameApp::RequestsInFlight);
  if (auto started = app->StartScene(); !started) {
    std::fprintf(stderr, "pellumo: %s\n", started.error().message.c_str());
    return 1;
  }
  Tour tour(*app, driver, dir);
  tour.SetServerClockOffset(serverOffset);
  int failures = 0;
  for (auto& step : Tour::Steps()) {
    if (auto ok = step.step(tour); !ok) {
      ++failures;
      std::fprintf(stderr, "tour: %s failed: %s\n", step.name.c_str(), ok.error().message.c_str());
    }
  }
  if (auto written = tour.WriteIndex(); !written) {
    std::fprintf(stderr, "pellumo: %s\n", written.error().message.c_str());
    return 1;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int RunTour(const std::filesystem::path& dir, const std::string& serverUrl, const std::filesystem::path& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "pellumo: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  if (!dataDir.empty()) return Walk(dir, serverUrl, dataDir);
  // A fresh player in a folder of its own, never the player's installation, so the tour sees the
  // first-launch screens; removed afterwards.
  std::string folder = (std::filesystem::temp_directory_path(ec) / "pellumo-tour-XXXXXX").string();
  if (!::mkdtemp(folder.data())) {
    std::fprintf(stderr, "pellumo: cannot make a temporary data directory: %s\n", std::strerror(errno));
    return 1;
  }
  const int result = Walk(dir, serverUrl, folder);
  std::filesystem::remove_all(folder, ec);
  return result;
}

}  // namespace pellumo
