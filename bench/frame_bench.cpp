// Frame costs, headless. First the hub's frame against its floor: the SDL calls of one hub frame
// (the same textures, source and destination rectangles, colour mods and clips, in order) are
// recorded and replayed alone on the same renderer, and each run reports our render and our whole
// frame against that replay, measured alternately in the same run. Then a 1,000-node screen: the
// update pass and the render pass separately, and building the screen from its template.
// Run: SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/release/bench/frame_bench [--runs K]
//      [--frames N] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "bench/Spread.h"
#include "core/panels/ModuleManager.h"
#include "engine/platform/SdlRenderDevice.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/HttpService.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/Templates.h"
#include "engine/testing/TestDriver.h"
#include "bench/BenchGame.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the fraction, so a step of 1,500 ns comes out as 1.5 us and not as 1.
double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The game booted headless with its embedded server.
using Hub = bench::BenchGame;

// The floor of a frame: its recorded SDL calls made again, with nothing of ours around them.
void Replay(SDL_Renderer* r, const engine::SdlDrawLog& log) {
  // SDL keeps the clip rectangle between calls, so one left by the last frame would cut whatever
  // is drawn before the first recorded clip change. The log holds texture pointers, so a replay is
  // valid only while those textures live.
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawColor(r, log.clear.r, log.clear.g, log.clear.b, log.clear.a);
  SDL_RenderClear(r);
  for (const engine::SdlDrawCall& c : log.calls) {
    switch (c.kind) {
      case engine::SdlDrawCall::Kind::kClip:
        SDL_RenderSetClipRect(r, c.clipped ? &c.clip : nullptr);
        break;
      case engine::SdlDrawCall::Kind::kCopy:
        // Colour and alpha mods are state of the texture, not of the copy. They are set before
        // each copy because one texture may be drawn several times with different tints.
        SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(c.texture, c.color.a);
        SDL_RenderCopyF(r, c.texture, &c.src, &c.dst);
        break;
      case engine::SdlDrawCall::Kind::kFill:
        SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRectF(r, &c.dst);
        break;
      case engine::SdlDrawCall::Kind::kGeometry:
        // Vertices bring their own colours, so the texture goes back to neutral mods in case an
        // earlier copy left a tint on it. Geometry without a texture has no mods to set.
        if (c.texture) {
          SDL_SetTextureColorMod(c.texture, 255, 255, 255);
          SDL_SetTextureAlphaMod(c.texture, 255);
        }
        // All geometry calls share the log's two arrays, and indices count from the call's own
        // first vertex. With firstVertex 8, index 0 means vertex 8 of the log. When indexCount is
        // 0 the null pointer makes SDL take the vertices in order, three to a triangle.
        SDL_RenderGeometry(r, c.texture, log.vertices.data() + c.firstVertex, c.vertexCount,
                           c.indexCount ? log.indices.data() + c.firstIndex : nullptr, c.indexCount);
        break;
    }
  }
  // SDL may queue draw calls. Without the flush the caller's timer could stop before the work is
  // done, and the next thing measured would pay for it.
  SDL_RenderFlush(r);
}

// Medians of one run, in microseconds. Render and replay come from the same alternating loop, the
// whole frame from a loop of its own.
struct HubRun {
  double renderUs = 0, frameUs = 0, replayUs = 0;
};

// One run: a fresh recording of the hub's frame, then `frames` of our render and of the replay
// alternately (medians), then `frames` whole frames (update and render).
HubRun MeasureHub(Hub& hub, engine::SdlRenderDevice& device, int frames, engine::SdlDrawLog& log) {
  engine::Engine& e = hub.app->engine();
  // The request must come right before the render it is meant to record. That render is not timed,
  // so the cost of logging stays out of the medians.
  device.RecordNextFrame(&log);
  e.Render();
  std::vector<double> render, replay, frame;
  // Taking both samples in each pass lets a slow drift of the machine, such as a change of clock
  // speed, fall on both sides of the ratio alike.
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    e.Render();
    auto t1 = Clock::now();
    Replay(device.renderer(), log);
    auto t2 = Clock::now();
    render.push_back(Us(t1 - t0));
    replay.push_back(Us(t2 - t1));
  }
  // Whole frames also run the update, which can move the scene away from what was recorded, so
  // they come only after the replay's samples are taken.
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    e.Frame(1.0f / 60.0f, /*render=*/true);
    frame.push_back(Us(Clock::now() - t0));
  }
  // The values fill HubRun in the order of its fields: render, frame, replay. All three are
  // doubles, so a swapped pair would still compile.
  return {bench::Median(render), bench::Median(frame), bench::Median(replay)};
}

// Pixels that differ between our frame and its replay (0 when the log holds the whole frame).
long ReplayDifference(Hub& hub, engine::SdlRenderDevice& device, const engine::SdlDrawLog& log) {
  engine::Engine& e = hub.app->engine();
  // Our pixels are fetched before the replay, which clears the renderer and draws over it.
  auto ours = e.Screenshot();
  Replay(device.renderer(), log);
  auto replayed = device.ReadPixels();
  // -1 means the pictures could not be compared, because a read failed or the sizes differ; 0
  // means they are equal.
  if (!ours || !replayed || ours.value().pixels.size() != replayed.value().pixels.size()) return -1;
  long differ = 0;
  const auto& a = ours.value().pixels;
  const auto& b = replayed.value().pixels;
  // Four bytes make one pixel, so a pixel with three differing channels still counts once.
  for (size_t i = 0; i < a.size(); i += 4) differ += std::memcmp(&a[i], &b[i], 4) != 0;
  return differ;
}

// Returns false if the hub cannot be booted and shown or the device is not the SDL one. The log is
// shared by the runs, and after the loop it holds the last run's recording.
bool ReportHub(int runs, int frames) {
  Hub hub;
  if (!hub.Boot() || !hub.ShowHub()) return false;
  auto* device = dynamic_cast<engine::SdlRenderDevice*>(&hub.app->engine().device());
  if (!device) {
    std::fprintf(stderr, "the headless device is not the SDL one\n");
    return false;
  }
  engine::SdlDrawLog log;
  std::vector<double> render, frame, replay, renderRatio, frameRatio;
  for (int run = 0; run < runs; ++run) {
    HubRun r = MeasureHub(hub, *device, frames, log);
    std::printf("run %d: hub render %.0f us, whole frame %.0f us, raw replay %.0f us: render / replay %.2f, "
                "frame / replay %.2f\n",
                run + 1, r.renderUs, r.frameUs, r.replayUs, r.renderUs / r.replayUs, r.frameUs / r.replayUs);
    render.push_back(r.renderUs);
    frame.push_back(r.frameUs);
    replay.push_back(r.replayUs);
    // Ratios are formed within a run and only then spread over the runs: 900 us against 600 us
    // gives 1.50, whatever the other runs measured.
    renderRatio.push_back(r.renderUs / r.replayUs);
    frameRatio.push_back(r.frameUs / r.replayUs);
  }
  int copies = 0, fills = 0, geometry = 0, clips = 0;
  for (const auto& c : log.calls) {
    copies += c.kind == engine::SdlDrawCall::Kind::kCopy;
    fills += c.kind == engine::SdlDrawCall::Kind::kFill;
    geometry += c.kind == engine::SdlDrawCall::Kind::kGeometry;
    clips += c.kind == engine::SdlDrawCall::Kind::kClip;
  }
  // The last run ended with whole frames, whose updates may have changed the picture since its
  // recording. The comparison therefore needs a new log of the scene as it stands now.
  device->RecordNextFrame(&log);
  hub.app->engine().Render();
  const long differ = ReplayDifference(hub, *device, log);
  std::printf("\nhub frame (%d x %d): %d copies, %d fills, %d geometry calls, %d clip changes; the replay differs "
              "from our frame in %ld pixels\n",
              device->width(), device->height(), copies, fills, geometry, clips, differ);
  std::printf("min / median / max over %d run(s) of %d frames (medians per run)\n", runs, frames);
  std::printf("  hub render              %s us\n", bench::Spread(render, "%.0f").c_str());
  std::printf("  hub whole frame         %s us\n", bench::Spread(frame, "%.0f").c_str());
  std::printf("  raw SDL replay          %s us\n", bench::Spread(replay, "%.0f").c_str());
  std::printf("  render / replay         %s\n", bench::Spread(renderRatio, "%.2f").c_str());
  std::printf("  whole frame / replay    %s\n\n", bench::Spread(frameRatio, "%.2f").c_str());
  return true;
}

// A small per-frame behaviour, as many screen widgets have: nudges its node's rotation.
class Wobble : public engine::Component {
 protected:
  void Update() override {
    // The step is per update, not per second. After 125 updates the phase is about 6.25; the 126th
    // would make it 6.30, past the limit, so it restarts at 0.
    phase_ += 0.05f;
    node()->SetLocalRotation(phase_ > 6.28f ? (phase_ = 0) : phase_);
  }

 private:
  float phase_ = 0;
};

// 100 cards of 10 nodes each: frame, band, title, body text, four icons, a badge and its label.
nlohmann::json ThousandNodeTemplate() {
  using nlohmann::json;
  // The root comes on top of the cards, so the whole screen has 1 + 100 * 10 = 1,001 nodes.
  json root = {{"name", "Bench"}, {"rect", {{"anchor", "stretch"}}},
               {"components", json::array({{{"type", "Image"}, {"color", "#5B8DEF"}}})}};
  json cards = json::array();
  for (int i = 0; i < 100; ++i) {
    // Five columns and twenty rows, filled left to right from the top. Card 7 is in column 2 of
    // row 1, at x = 0, y = 500. Steps of 150 and 60 leave gaps of 10 and 6 around cards of 140 x
    // 54.
    float x = -300.0f + static_cast<float>(i % 5) * 150.0f, y = 560.0f - static_cast<float>(i / 5) * 60.0f;
    json icons = json::array();
    for (int k = 0; k < 4; ++k) {
      icons.push_back({{"name", "Icon" + std::to_string(k)},
                       {"rect", {{"pos", {-50 + k * 30, -10}}, {"size", {20, 20}}}},
                       {"components", json::array({{{"type", "Image"}, {"color", "#FFD23F"}}})}});
    }
    // Six of the card's ten nodes are the card itself and the five written here, as the badge
    // holds its label as a child; the icons are appended below. Only the title's text differs from
    // card to card.
    json children = json::array({
        {{"name", "Band"}, {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}, {"size", {0, 16}}}},
         {"components", json::array({{{"type", "Image"}, {"color", "#FFB23E"}}})}},
        {{"name", "Title"}, {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}, {"size", {0, 16}}}},
         {"components", json::array({{{"type", "Text"}, {"text", "Card " + std::to_string(i)}, {"fontSize", 12}}})}},
        {{"name", "Body"}, {"rect", {{"anchor", "stretch"}, {"offsets", {4, 4, 4, 18}}}},
         {"components", json::array({{{"type", "Text"}, {"text", "Some words"}, {"fontSize", 10}, {"color", "#333333"}}})}},
        {{"name", "Badge"}, {"rect", {{"anchor", "top-right"}, {"size", {16, 16}}}},
         {"components", json::array({{{"type", "Image"}, {"color", "#FF6565"}}, {{"type", "Wobble"}}})},
         {"children", json::array({{{"name", "Count"}, {"rect", {{"anchor", "stretch"}}},
                                    {"components", json::array({{{"type", "Text"}, {"text", "3"}, {"fontSize", 10}}})}}})}},
    });
    for (auto& icon : icons) children.push_back(icon);
    cards.push_back({{"name", "Card" + std::to_string(i)},
                     {"rect", {{"pos", {x, y}}, {"size", {140, 54}}}},
                     {"components", json::array({{{"type", "Image"}, {"color", "#FFFFFF"}}})},
                     {"children", children}});
  }
  root["children"] = cards;
  return root;
}

// Each benchmark function makes its own engine, so no scene carries over from one to the next. A
// constructor has no result to return, so a failed creation prints its message and aborts.
struct BenchEngine {
  std::unique_ptr<engine::Engine> engine;
  BenchEngine() {
    engine::Engine::Options o;
    o.headless = true;
    auto made = engine::Engine::Create(o);
    if (!made) {
      std::fprintf(stderr, "%s\n", made.error().message.c_str());
      std::abort();
    }
    engine = std::move(made).value();
    // The name must match the "type" used in the badge's template, and the registration must come
    // before that template is built.
    engine::ComponentRegistry::Instance().Register<Wobble>("Wobble");
  }
};

// Counts the node itself and everything below it, so a leaf gives 1. The pointer must not be null.
size_t CountNodes(const engine::Node* n) {
  size_t c = 1;
  for (auto& ch : n->children()) c += CountNodes(ch.get());
  return c;
}

// The JSON is made once, outside the timing. An iteration covers building, counting, attaching and
// taking down the screen.
void BM_Instantiate1000(benchmark::State& state) {
  BenchEngine b;
  auto json = ThousandNodeTemplate();
  size_t nodes = 0;
  for (auto _ : state) {
    auto built = b.engine->templates().BuildFromJson(json, "bench");
    // Counted before the move below, which hands the tree over to the scene.
    nodes = CountNodes(built.value().get());
    engine::Node* root = b.engine->scene().root()->AddChild(std::move(built).value());
    // Taking the screen down in the same iteration keeps the scene from growing with the number of
    // iterations.
    root->Destroy();
    b.engine->scene().FlushDestroyed();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_Instantiate1000)->Unit(benchmark::kMicrosecond);

// Rendering is off, so this times the update side alone, including the hundred Wobble components
// that change a rotation each time.
void BM_Update1000(benchmark::State& state) {
  BenchEngine b;
  auto built = b.engine->templates().BuildFromJson(ThousandNodeTemplate(), "bench");
  b.engine->scene().root()->AddChild(std::move(built).value());
  for (auto _ : state) b.engine->Frame(1.0f / 60.0f, /*render=*/false);
}
BENCHMARK(BM_Update1000)->Unit(benchmark::kMicrosecond);

// No update runs between the renders, so each iteration draws the same unchanged scene.
void BM_Render1000(benchmark::State& state) {
  BenchEngine b;
  auto built = b.engine->templates().BuildFromJson(ThousandNodeTemplate(), "bench");
  b.engine->scene().root()->AddChild(std::move(built).value());
  b.engine->Render();  // first render rasterises the texts; measure the steady state
  for (auto _ : state) b.engine->Render();
}
BENCHMARK(BM_Render1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  int runs = 3, frames = 200;
  // Google Benchmark expects the program's name first, then the arguments not taken here. With
  // "--runs 5 --benchmark_filter=Render" the list holds the name and the filter.
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Text that is not a number reads as 0 and is raised to 1, so there is at least one sample to
    // take a median of. A trailing --runs without a value is passed on with the rest.
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--frames" && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
    else rest.push_back(argv[i]);
  }
  // The hub's report comes first, and if it fails the program ends with 1 before any registered
  // benchmark runs.
  if (!ReportHub(runs, frames)) return 1;
  // Initialize takes the count by pointer because it removes the flags it recognises, so it needs
  // a variable of its own.
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
