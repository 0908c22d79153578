// Per-frame cost of a 1,000-node screen, headless: the update pass and the render pass measured
// separately, and the cost of building the screen from its template.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/runtime/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/Templates.h"

namespace {

// A small per-frame behaviour, as many screen widgets have: nudges its node's rotation.
class Wobble : public engine::Component {
 protected:
  void Update() override {
    phase_ += 0.05f;
    node()->SetLocalRotation(phase_ > 6.28f ? (phase_ = 0) : phase_);
  }

 private:
  float phase_ = 0;
};

// 100 cards of 10 nodes each: frame, band, title, body text, four icons, a badge and its label.
nlohmann::json ThousandNodeTemplate() {
  using nlohmann::json;
  json root = {{"name", "Bench"}, {"rect", {{"anchor", "stretch"}}},
               {"components", json::array({{{"type", "Image"}, {"color", "#5B8DEF"}}})}};
  json cards = json::array();
  for (int i = 0; i < 100; ++i) {
    float x = -300.0f + static_cast<float>(i % 5) * 150.0f, y = 560.0f - static_cast<float>(i / 5) * 60.0f;
    json icons = json::array();
    for (int k = 0; k < 4; ++k) {
      icons.push_back({{"name", "Icon" + std::to_string(k)},
                       {"rect", {{"pos", {-50 + k * 30, -10}}, {"size", {20, 20}}}},
                       {"components", json::array({{{"type", "Image"}, {"color", "#FFD23F"}}})}});
    }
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
    engine::ComponentRegistry::Instance().Register<Wobble>("Wobble");
  }
};

size_t CountNodes(const engine::Node* n) {
  size_t c = 1;
  for (auto& ch : n->children()) c += CountNodes(ch.get());
  return c;
}

void BM_Instantiate1000(benchmark::State& state) {
  BenchEngine b;
  auto json = ThousandNodeTemplate();
  size_t nodes = 0;
  for (auto _ : state) {
    auto built = b.engine->templates().BuildFromJson(json, "bench");
    nodes = CountNodes(built.value().get());
    engine::Node* root = b.engine->scene().root()->AddChild(std::move(built).value());
    root->Destroy();
    b.engine->scene().FlushDestroyed();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_Instantiate1000)->Unit(benchmark::kMicrosecond);

void BM_Update1000(benchmark::State& state) {
  BenchEngine b;
  auto built = b.engine->templates().BuildFromJson(ThousandNodeTemplate(), "bench");
  b.engine->scene().root()->AddChild(std::move(built).value());
  for (auto _ : state) b.engine->Frame(1.0f / 60.0f, /*render=*/false);
}
BENCHMARK(BM_Update1000)->Unit(benchmark::kMicrosecond);

void BM_Render1000(benchmark::State& state) {
  BenchEngine b;
  auto built = b.engine->templates().BuildFromJson(ThousandNodeTemplate(), "bench");
  b.engine->scene().root()->AddChild(std::move(built).value());
  b.engine->Render();  // first render rasterises the texts; measure the steady state
  for (auto _ : state) b.engine->Render();
}
BENCHMARK(BM_Render1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
