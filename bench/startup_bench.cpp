// The game's start, and its steady frames: the time from start to an interactive hub with the
// embedded server (median of several fresh launches, split into start-up, the first screen's
// assets and the server chain), then the per-frame update and render cost on the hub and on the
// quiz screen. Run: SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/release/bench/startup_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/GameApp.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "core/boot/SingletonInstance.h"
#include "engine/runtime/Engine.h"
#include "engine/services/HttpService.h"
#include "engine/testing/TestDriver.h"
#include "modes/quiz/GameStatus.h"
#include "modes/quiz/QuizPanelV_1_1_1.h"
#include "protocol/HttpManager.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using pellumo::ModuleManager;
using pellumo::ModuleType;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Game {
  testsupport::TempDir dir;
  std::unique_ptr<pellumo::GameApp> app;
  std::unique_ptr<engine::TestDriver> driver;

  ~Game() {
    driver.reset();
    app.reset();
  }
  bool Boot() {
    pellumo::GameApp::Options o;
    o.headless = true;
    o.dataDir = dir.Path();
    auto booted = pellumo::GameApp::Boot(o);
    if (!booted) {
      std::fprintf(stderr, "%s\n", booted.error().message.c_str());
      return false;
    }
    app = std::move(booted).value();
    driver = std::make_unique<engine::TestDriver>(app->engine());
    driver->AddBusy([] {
      auto* http = engine::Engine::Get().FindSystem<engine::HttpService>();
      return http && http->client().InFlight() > 0;
    });
    return true;
  }
};

struct Launch {
  double boot = 0, firstScreen = 0, chain = 0, total = 0;
};

// One fresh launch: boot (data directory, settings, host, embedded server, engine), the scene
// and the startup screen's first frame (its assets), then frames until the hub shows (the
// server chain and the bar; the bar's own 0.1 s wait is virtual time, not counted).
bool MeasureLaunch(Launch& out) {
  auto t0 = Clock::now();
  Game game;
  if (!game.Boot()) return false;
  auto t1 = Clock::now();
  if (!game.app->StartScene()) return false;
  game.driver->RunFrames(1);
  auto t2 = Clock::now();
  bool ok = game.driver->RunUntil([] { return ModuleManager::Instance().ModuleIsShow(ModuleType::MainPanel); }, 30);
  auto t3 = Clock::now();
  out = {Ms(t1 - t0), Ms(t2 - t1), Ms(t3 - t2), Ms(t3 - t0)};
  return ok;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void ReportStartup() {
  constexpr int kRuns = 7;
  std::vector<double> boot, first, chain, total;
  for (int i = 0; i < kRuns; ++i) {
    Launch l;
    if (!MeasureLaunch(l)) {
      std::fprintf(stderr, "launch %d did not reach the hub\n", i);
      return;
    }
    boot.push_back(l.boot);
    first.push_back(l.firstScreen);
    chain.push_back(l.chain);
    total.push_back(l.total);
  }
  double t = Median(total);
  std::printf("start to interactive hub, median of %d fresh launches: %.1f ms\n", kRuns, t);
  std::printf("  start-up (settings, host, embedded server, engine):  %.1f ms (%.0f %%)\n", Median(boot),
              100 * Median(boot) / t);
  std::printf("  first screen and its assets:                          %.1f ms (%.0f %%)\n", Median(first),
              100 * Median(first) / t);
  std::printf("  server chain and progress bar to the hub:             %.1f ms (%.0f %%)\n", Median(chain),
              100 * Median(chain) / t);
}

// A game booted to the hub, shared by the frame benchmarks.
Game* g_game = nullptr;

void BM_Update(benchmark::State& state) {
  for (auto _ : state) g_game->app->engine().Frame(1.0f / 60.0f, false);
}
void BM_Render(benchmark::State& state) {
  for (auto _ : state) g_game->app->engine().Render();
}
bool EnterQuiz();
// The quiz benchmarks run after the hub's: the first of them starts a game.
bool QuizEntered() {
  static bool entered = EnterQuiz();
  return entered;
}
void BM_QuizUpdate(benchmark::State& state) {
  if (!QuizEntered()) state.SkipWithError("the quiz did not start");
  BM_Update(state);
}
void BM_QuizRender(benchmark::State& state) {
  if (!QuizEntered()) state.SkipWithError("the quiz did not start");
  BM_Render(state);
}

bool EnterQuiz() {
  auto& http = pellumo::HttpManager::Instance();
  http.ConfigData()->energy.energy = std::max(http.ConfigData()->energy.energy, http.AdBannerConfig()->play_one_use_energy);
  if (!g_game->driver->Tap("Main/UICanvas/MainPanel/Body/QuizCard")) return false;
  return g_game->driver->RunUntil(
      [] {
        auto* q = ModuleManager::Instance().Get<pellumo::QuizPanelV_1_1_1>(ModuleType::QuizPanelV_1_1_1);
        return q && !q->IsHide() && q->gameStatus == pellumo::GameStatus::READY;
      },
      30);
}

}  // namespace

int main(int argc, char** argv) {
  ReportStartup();
  Game game;
  if (!game.Boot() || !game.app->StartScene()) return 1;
  g_game = &game;
  if (!game.driver->RunUntil([] { return ModuleManager::Instance().ModuleIsShow(ModuleType::MainPanel); }, 30)) return 1;
  game.driver->RunSeconds(1.0f);
  benchmark::RegisterBenchmark("hub/update", BM_Update)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("hub/render", BM_Render)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("quiz/update", BM_QuizUpdate)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("quiz/render", BM_QuizRender)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_game = nullptr;
  return 0;
}
