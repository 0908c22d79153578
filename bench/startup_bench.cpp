// The game's start beside its floor, and its steady frames.
//
// Every figure of the start comes from fresh processes (this program started again with --child),
// run by run, so each launch pays what a real one does:
//  - start to interactive hub: boot (settings, host, engine, embedded server), the startup screen,
//    the start-up requests, the hand-over and the hub's first frame; headless on the virtual
//    clock, and the windowed loop in real time (SDL_VIDEODRIVER as set: dummy without a display);
//  - its floor, measured in the same run: a bare SDL process's first frame made as the client makes
//    it (an offscreen software renderer headless; a window and its renderer otherwise), plus the
//    launch's own requests replayed alone, in the same order against the same embedded server,
//    with no client around them (each body enciphered afresh, as the server refuses a replay);
//  - resident memory at the hub beside a bare SDL process holding the same pictures as textures
//    (same files, same sizes).
// Then the per-frame update and render cost on the hub and on the quiz screen.
//
// Run: SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/release/bench/startup_bench [--runs N]
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "bench/BenchGame.h"
#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "core/startup/LoginPanel.h"
#include "engine/platform/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Engine.h"
#include "engine/services/HttpService.h"
#include "engine/testing/TestDriver.h"
#include "modes/quiz/GameStatus.h"
#include "modes/quiz/QuizPanelV_1_1_1.h"
#include "protocol/HttpManager.h"
#include "protocol/wire/KeyFile.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using pellumo::ModuleManager;
using pellumo::ModuleType;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using bench::HubShown;

long ResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// A child's figures, one "RESULT key value" line each, read back by the parent.
void Result(const char* key, double value) { std::printf("RESULT %s %.3f\n", key, value); }
void ResultText(const char* key, const std::string& value) { std::printf("RESULT %s %s\n", key, value.c_str()); }

struct Game : bench::BenchGame {
  engine::HttpClient& http() { return app->engine().System<engine::HttpService>().client(); }
};

// ---- The floor: a bare SDL first frame ----

int BareFrame(bool headless) {
  const auto t0 = Clock::now();
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  if (headless) {  // as the client's offscreen device: a canvas-sized surface, the software renderer
    surface = SDL_CreateRGBSurfaceWithFormat(0, 750, 1334, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  } else {  // as the client's window: 90 % of the usable height, its renderer or the software one
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int h = static_cast<int>(usable.h * 0.9), w = static_cast<int>(h * 750.0 / 1334.0);
    window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer) return 1;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_Event e;
  while (!headless && SDL_PollEvent(&e)) {
  }
  SDL_SetRenderDrawColor(renderer, 24, 28, 48, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  Result("bare_ms", Ms(Clock::now() - t0));
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  ResultText("renderer", info.name ? info.name : "?");
  ResultText("driver", headless ? "none" : SDL_GetCurrentVideoDriver());
  SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
  if (window) SDL_DestroyWindow(window);
  return 0;
}

// ---- The floor: the launch's requests replayed alone ----

// Posts the recorded requests one after another on one connection, each body enciphered afresh
// from its record; the milliseconds from the first to the last answer. A registration answered
// again hands out a new token (the old one is then refused): the requests after it carry that one.
double Replay(const std::vector<engine::HttpRequest>& requests, const std::filesystem::path& dataDir) {
  auto keys = pellumo::wire::ReadKeyFile((dataDir / pellumo::wire::kKeyFileName).string());
  if (!keys.ok) {
    std::fprintf(stderr, "replay: %s\n", keys.error.c_str());
    return -1;
  }
  pellumo::wire::BodyCipher cipher(keys.keys.body_key);
  std::vector<std::string> records;
  for (const auto& r : requests) {
    auto plain = cipher.Decrypt(r.body);
    if (!plain) {
      std::fprintf(stderr, "replay: a body of %s does not decipher\n", r.url.c_str());
      return -1;
    }
    records.push_back(std::move(*plain));
  }
  CURL* easy = curl_easy_init();
  std::string answer;
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
    static_cast<std::string*>(u)->append(d, s * n);
    return s * n;
  });
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  std::string token;
  const auto t0 = Clock::now();
  for (size_t i = 0; i < requests.size(); ++i) {
    const auto& r = requests[i];
    const std::string body = cipher.Encrypt(records[i]);
    curl_slist* headers = nullptr;
    for (auto [name, value] : r.headers) {
      if (name == "Authorization" && !value.empty() && !token.empty()) value = token;
      headers = curl_slist_append(headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    headers = curl_slist_append(headers, "Content-Type:");
    headers = curl_slist_append(headers, "Expect:");
    answer.clear();
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    const CURLcode rc = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK || status != 200 || answer.find("\"code\":0") == std::string::npos) {
      std::fprintf(stderr, "replay: %s answered %ld: %.200s\n", r.url.c_str(), status, answer.c_str());
      curl_easy_cleanup(easy);
      return -1;
    }
    if (answer.find("\"token\"") != std::string::npos) {
      auto j = nlohmann::json::parse(answer, nullptr, false);
      if (j.is_object() && j["data"].is_object() && j["data"]["token"].is_string()) token = j["data"]["token"];
    }
  }
  const double ms = Ms(Clock::now() - t0);
  curl_easy_cleanup(easy);
  return ms;
}

// ---- A launch ----

// Boot, the startup screen, the requests and the hand-over, until the hub's first frame. Records
// the requests sent until the hub shows and replays them against the same server afterwards.
int Launch(bool headless) {
  const auto t0 = Clock::now();
  Game game;
  if (!game.Boot(headless)) return 1;
  std::vector<engine::HttpRequest> sent;
  game.http().SetSendObserver([&sent](const engine::HttpRequest& r) {
    if (!HubShown()) sent.push_back(r);
  });
  const auto t1 = Clock::now();
  if (!game.app->StartScene()) return 1;
  bool reached = false;
  if (headless) {
    reached = game.driver->RunUntil(HubShown, 30);
    game.app->engine().Render();  // the hub's first frame
  } else {
    engine::Engine& e = game.app->engine();
    const auto hook = e.loop().Add(engine::FrameStage::kEndOfFrame, [&] {
      if (HubShown()) e.RequestQuit();  // this frame rendered the hub
    });
    const auto cap = e.loop().Add(engine::FrameStage::kInput, [&] {
      if (Clock::now() - t0 > std::chrono::seconds(30)) e.RequestQuit();
    });
    e.RunWindowed();
    e.loop().Remove(hook);
    e.loop().Remove(cap);
    reached = HubShown();
  }
  const auto t2 = Clock::now();
  game.http().SetSendObserver(nullptr);
  if (!reached) {
    std::fprintf(stderr, "the launch did not reach the hub\n");
    return 1;
  }
  Result("launch_ms", Ms(t2 - t0));
  Result("boot_ms", Ms(t1 - t0));
  Result("requests", static_cast<double>(sent.size()));
  const double replay = Replay(sent, game.dir.Path());
  if (replay < 0) return 1;
  Result("replay_ms", replay);
  return 0;
}

// ---- Resident memory ----

// At the hub (headless, a second after it showed): the resident memory, and the pictures it
// holds as textures, written to `list` as "file width height" lines for the bare process.
int HubMemory(const std::string& list) {
  Game game;
  if (!game.Boot() || !game.ShowHub()) return 1;
  game.app->engine().Render();
  Result("rss_kb", static_cast<double>(ResidentKb()));
  std::ofstream out(list);
  int count = 0;
  for (const auto& [path, sprite] : game.app->engine().resources().CachedSprites()) {
    if (!sprite->texture || sprite->sourcePath.empty()) continue;
    out << sprite->sourcePath << ' ' << sprite->texture->width() << ' ' << sprite->texture->height() << '\n';
    ++count;
  }
  Result("textures", count);
  return 0;
}

// A bare SDL process with the client's headless renderer, holding the listed pictures as
// textures of the same sizes (decoded, uploaded, the decoded pixels freed).
int BareMemory(const std::string& list) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 750, 1334, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!renderer) return 1;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  std::vector<SDL_Texture*> textures;
  std::ifstream in(list);
  std::string file;
  int w = 0, h = 0;
  while (in >> file >> w >> h) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return 1;
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (t && rgba && rgba->w == w && rgba->h == h) SDL_UpdateTexture(t, nullptr, rgba->pixels, rgba->pitch);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    textures.push_back(t);
  }
  SDL_SetRenderDrawColor(renderer, 24, 28, 48, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  Result("rss_kb", static_cast<double>(ResidentKb()));
  Result("textures", static_cast<double>(textures.size()));
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  return 0;
}

// ---- The parent ----

// Runs this program with `args`; its RESULT lines by key (empty when it failed).
std::map<std::string, std::string> Child(const std::string& args) {
  // The shell would read /proc/self/exe as itself: name this program by its path.
  static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "'" + self + "' --child " + args + " 2>/dev/null";
  std::map<std::string, std::string> results;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return results;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    if (std::strncmp(line, "RESULT ", 7) != 0) continue;
    std::istringstream fields(line + 7);
    std::string key, value;
    fields >> key >> value;
    results[key] = value;
  }
  if (pclose(pipe) != 0) results.clear();
  return results;
}

double Num(const std::map<std::string, std::string>& r, const char* key) {
  auto it = r.find(key);
  return it == r.end() ? 0 : std::atof(it->second.c_str());
}

struct Series {
  std::vector<double> values;
  std::string Text(const char* format = "%.1f") const {
    if (values.empty()) return "-";
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    char buf[128];
    std::string f = std::string(format) + " / " + format + " / " + format;
    std::snprintf(buf, sizeof buf, f.c_str(), v.front(), v[v.size() / 2], v.back());
    return buf;
  }
};

void ReportStartup(int runs) {
  // The hand-over wait is real time in the windowed loop only (headless it is virtual time).
  const double handOverMs = pellumo::LoginPanel::NORMAL_WAIT_TIME * 1000.0;
  std::map<std::string, Series> s;
  std::string headlessRenderer, windowedDriver, windowedRenderer;
  const std::string list = (std::filesystem::temp_directory_path() / ("startup_bench_" + std::to_string(getpid()) + ".txt")).string();
  for (int run = 0; run < runs; ++run) {
    auto bareH = Child("bare-headless");
    auto launchH = Child("launch-headless");
    auto bareW = Child("bare-windowed");
    auto launchW = Child("launch-windowed");
    auto hubMem = Child("hub-memory " + list);
    auto bareMem = Child("bare-memory " + list);
    if (bareH.empty() || launchH.empty() || bareW.empty() || launchW.empty() || hubMem.empty() || bareMem.empty()) {
      std::fprintf(stderr, "run %d: a child failed (headless %zu/%zu, windowed %zu/%zu, memory %zu/%zu results)\n", run,
                   bareH.size(), launchH.size(), bareW.size(), launchW.size(), hubMem.size(), bareMem.size());
      continue;
    }
    headlessRenderer = bareH["renderer"];
    windowedDriver = bareW["driver"];
    windowedRenderer = bareW["renderer"];
    const double floorH = Num(bareH, "bare_ms") + Num(launchH, "replay_ms");
    const double floorW = Num(bareW, "bare_ms") + Num(launchW, "replay_ms");
    const double ratioH = Num(launchH, "launch_ms") / floorH;
    const double ratioW = (Num(launchW, "launch_ms") - handOverMs) / floorW;
    std::printf("run %d: headless %.1f ms, floor %.1f ms (bare frame %.1f + %g requests replayed %.1f): %.1fx;"
                " windowed %.1f ms - %.0f ms hand-over, floor %.1f ms (bare frame %.1f + replay %.1f): %.1fx\n",
                run + 1, Num(launchH, "launch_ms"), floorH, Num(bareH, "bare_ms"), Num(launchH, "requests"),
                Num(launchH, "replay_ms"), ratioH, Num(launchW, "launch_ms"), handOverMs, floorW,
                Num(bareW, "bare_ms"), Num(launchW, "replay_ms"), ratioW);
    s["h.launch"].values.push_back(Num(launchH, "launch_ms"));
    s["h.boot"].values.push_back(Num(launchH, "boot_ms"));
    s["h.bare"].values.push_back(Num(bareH, "bare_ms"));
    s["h.replay"].values.push_back(Num(launchH, "replay_ms"));
    s["h.floor"].values.push_back(floorH);
    s["h.ratio"].values.push_back(ratioH);
    s["w.launch"].values.push_back(Num(launchW, "launch_ms"));
    s["w.bare"].values.push_back(Num(bareW, "bare_ms"));
    s["w.replay"].values.push_back(Num(launchW, "replay_ms"));
    s["w.floor"].values.push_back(floorW);
    s["w.ratio"].values.push_back(ratioW);
    s["m.hub"].values.push_back(Num(hubMem, "rss_kb") / 1024.0);
    s["m.bare"].values.push_back(Num(bareMem, "rss_kb") / 1024.0);
    s["m.ratio"].values.push_back(Num(hubMem, "rss_kb") / Num(bareMem, "rss_kb"));
    s["m.textures"].values.push_back(Num(hubMem, "textures"));
  }
  std::filesystem::remove(list);
  std::printf("\nstart to interactive hub, fresh processes, min / median / max of %zu runs:\n", s["h.ratio"].values.size());
  std::printf("  headless (%s renderer):  %s ms (boot %s ms); floor %s ms (bare first frame %s + replay %s);"
              " ratio %s\n",
              headlessRenderer.c_str(), s["h.launch"].Text().c_str(), s["h.boot"].Text().c_str(),
              s["h.floor"].Text().c_str(), s["h.bare"].Text().c_str(), s["h.replay"].Text().c_str(),
              s["h.ratio"].Text("%.2f").c_str());
  std::printf("  windowed (driver %s, %s renderer):  %s ms, of which %.0f ms the hand-over wait; floor %s ms"
              " (bare first frame %s + replay %s); ratio without the wait %s\n",
              windowedDriver.c_str(), windowedRenderer.c_str(), s["w.launch"].Text().c_str(), handOverMs,
              s["w.floor"].Text().c_str(), s["w.bare"].Text().c_str(), s["w.replay"].Text().c_str(),
              s["w.ratio"].Text("%.2f").c_str());
  std::printf("resident memory at the hub (headless) %s MB beside a bare SDL process holding the same %s textures"
              " %s MB: ratio %s\n\n",
              s["m.hub"].Text().c_str(), s["m.textures"].Text("%.0f").c_str(), s["m.bare"].Text().c_str(),
              s["m.ratio"].Text("%.2f").c_str());
}

// ---- Frame costs, in this process ----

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
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
    const std::string what = argv[2];
    const std::string arg = argc >= 4 ? argv[3] : "";
    int rc = 1;
    if (what == "bare-headless") rc = BareFrame(true);
    if (what == "bare-windowed") rc = BareFrame(false);
    if (what == "launch-headless") rc = Launch(true);
    if (what == "launch-windowed") rc = Launch(false);
    if (what == "hub-memory") rc = HubMemory(arg);
    if (what == "bare-memory") rc = BareMemory(arg);
    std::fflush(stdout);
    std::_Exit(rc);  // no teardown: the figures are out
  }
  int runs = 3;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  ReportStartup(runs);
  Game game;
  g_game = &game;
  if (!game.Boot() || !game.ShowHub()) return 1;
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
