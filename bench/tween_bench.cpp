// Per-frame cost of motion on a headless engine: 2,000 running tweens against the same 2,000
// nodes without tweens, the cost of starting and killing tweens (a piece that re-aims its
// tween every frame does both), and 2,000 routines waiting or resuming every frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/render/Image.h"
#include "engine/routine/Routine.h"
#include "engine/routine/Wait.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweening.h"

namespace {

constexpr int kCount = 2000;

struct Bench {
  std::unique_ptr<engine::Engine> engine;
  std::vector<engine::Node*> nodes;

  Bench() {
    engine::Engine::Options o;
    o.headless = true;
    auto made = engine::Engine::Create(o);
    if (!made) {
      std::fprintf(stderr, "%s\n", made.error().message.c_str());
      std::abort();
    }
    engine = std::move(made).value();
    for (int i = 0; i < kCount; ++i) {
      engine::Node* n = engine->scene().root()->CreateChild("piece");
      n->AddComponent<engine::Image>();
      nodes.push_back(n);
    }
  }
};

void BM_Frame2000NodesNoTweens(benchmark::State& state) {
  Bench b;
  engine::HeadlessRunner runner(*b.engine);
  for (auto _ : state) runner.RunFrames(1);
}
BENCHMARK(BM_Frame2000NodesNoTweens)->Unit(benchmark::kMicrosecond);

// Endless back-and-forth tweens, so none ends during the measurement. Argument 0: every tween
// moves its node; 1: a mix of move, scale, fade and value tweens.
void BM_Frame2000Tweens(benchmark::State& state) {
  Bench b;
  float sink = 0;
  for (int i = 0; i < kCount; ++i) {
    engine::Node* n = b.nodes[i];
    engine::Tween t;
    switch (state.range(0) == 0 ? 0 : i % 4) {
      case 0: t = engine::tween::Move(n, {300, 500}, 1.5f); break;
      case 1: t = engine::tween::Scale(n, 1.3f, 0.8f).SetEase(engine::Ease::kOutBack); break;
      case 2: t = engine::tween::Fade(n->GetComponent<engine::Image>(), 0, 0.5f); break;
      default: t = engine::tween::Value(n, 0, 1, 1, [&sink](float v) { sink += v; }); break;
    }
    t.SetLoops(-1, engine::LoopType::kYoyo);
  }
  engine::HeadlessRunner runner(*b.engine);
  for (auto _ : state) runner.RunFrames(1);
  benchmark::DoNotOptimize(sink);
  state.counters["tweens"] = kCount;
}
BENCHMARK(BM_Frame2000Tweens)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Each iteration kills every node's tween and starts a new one, then runs a frame.
void BM_Retarget2000TweensPerFrame(benchmark::State& state) {
  Bench b;
  engine::HeadlessRunner runner(*b.engine);
  float x = 0;
  for (auto _ : state) {
    x = x > 100 ? 0 : x + 1;
    for (engine::Node* n : b.nodes) {
      engine::tween::KillAll(n);
      engine::tween::LocalMove(n, {x, 0}, 1.2f);
    }
    runner.RunFrames(1);
  }
}
BENCHMARK(BM_Retarget2000TweensPerFrame)->Unit(benchmark::kMicrosecond);

class Host : public engine::Component {};

engine::Routine Waiting(int kind, const bool* flag, int* turns) {
  switch (kind) {
    case 0: co_await engine::WaitForSeconds(1e6f); break;
    case 1: {
      auto raised = engine::WaitUntil([flag] { return *flag; });  // named: see engine/routine/README.md
      co_await raised;
      break;
    }
    default:
      for (;;) {
        ++*turns;
        co_await engine::NextFrame();
      }
  }
}

// Argument -1: the 2,000 components without routines (the base line); 0: every routine waits
// a long game-time wait; 1: a condition checked every frame; 2: every routine is resumed every
// frame.
void BM_Frame2000Routines(benchmark::State& state) {
  Bench b;
  bool flag = false;
  int turns = 0;
  for (engine::Node* n : b.nodes) {
    auto* host = n->AddComponent<Host>();
    if (state.range(0) >= 0) engine::StartRoutine(host, Waiting(static_cast<int>(state.range(0)), &flag, &turns));
  }
  engine::HeadlessRunner runner(*b.engine);
  for (auto _ : state) runner.RunFrames(1);
  benchmark::DoNotOptimize(turns);
  state.counters["routines"] = kCount;
}
BENCHMARK(BM_Frame2000Routines)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
