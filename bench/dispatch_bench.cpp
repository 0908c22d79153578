// Event bus cost: a dispatch to N listeners, and the heap allocations per dispatch in steady
// state (pooled records and payloads seen in place should make it zero), with an int payload, a
// string one (a name as the game's events carry, longer than the string's inline buffer) and an
// answer record (strings inside). Its lower bound: the same listeners called directly, one after
// the other, with one event record.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/bus/EventDispatcher.h"
#include "protocol/wire/RankRecords.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Counting every allocation of the process: the benchmark reads the count around its loop.
// (These replace the global operators, so malloc/free pair up; g++ cannot see that.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Listener {
  long sum = 0;
  void On(const pellumo::BaseEvent& e) {
    if (const int* v = e.Get<int>()) sum += *v;
    else if (const std::string* text = e.Get<std::string>()) sum += static_cast<long>(text->size());
    else if (const auto* row = e.Get<pellumo::wire::RankItemData>()) sum += row->rank;
  }
};

void Report(benchmark::State& state, long allocations, int listeners) {
  state.counters["allocs_per_dispatch"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  state.counters["ns_per_listener"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * listeners, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Dispatch(benchmark::State& state) {
  const int listeners = static_cast<int>(state.range(0));
  pellumo::EventDispatcher dispatcher;
  std::vector<Listener> objects(static_cast<size_t>(listeners));
  for (auto& l : objects)
    dispatcher.AddEventListener(pellumo::EventType::DRAGING, pellumo::EventListener::Of(&l, &Listener::On));
  dispatcher.DispatchEvent(pellumo::EventType::DRAGING, 1);  // warm the pool
  long before = g_allocations.load();
  int i = 0;
  for (auto _ : state) dispatcher.DispatchEvent(pellumo::EventType::DRAGING, ++i);
  Report(state, g_allocations.load() - before, listeners);
  long total = 0;
  for (auto& l : objects) total += l.sum;
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_Dispatch)->Arg(1)->Arg(10)->Arg(100);

void BM_DispatchString(benchmark::State& state) {
  const int listeners = static_cast<int>(state.range(0));
  pellumo::EventDispatcher dispatcher;
  std::vector<Listener> objects(static_cast<size_t>(listeners));
  for (auto& l : objects)
    dispatcher.AddEventListener(pellumo::EventType::DRAGING, pellumo::EventListener::Of(&l, &Listener::On));
  const std::string name = "reward_dialog_claimed_button";
  dispatcher.DispatchEvent(pellumo::EventType::DRAGING, name);
  long before = g_allocations.load();
  for (auto _ : state) dispatcher.DispatchEvent(pellumo::EventType::DRAGING, name);
  Report(state, g_allocations.load() - before, listeners);
  long total = 0;
  for (auto& l : objects) total += l.sum;
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_DispatchString)->Arg(1)->Arg(10)->Arg(100);

void BM_DispatchRecord(benchmark::State& state) {
  const int listeners = static_cast<int>(state.range(0));
  pellumo::EventDispatcher dispatcher;
  std::vector<Listener> objects(static_cast<size_t>(listeners));
  for (auto& l : objects)
    dispatcher.AddEventListener(pellumo::EventType::DRAGING, pellumo::EventListener::Of(&l, &Listener::On));
  pellumo::wire::RankItemData row;
  row.rank = 12;
  row.name = "a player whose name is long enough";
  row.icon_url = "https://example.invalid/avatars/12345.png";
  dispatcher.DispatchEvent(pellumo::EventType::DRAGING, row);
  long before = g_allocations.load();
  for (auto _ : state) dispatcher.DispatchEvent(pellumo::EventType::DRAGING, row);
  Report(state, g_allocations.load() - before, listeners);
  long total = 0;
  for (auto& l : objects) total += l.sum;
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_DispatchRecord)->Arg(1)->Arg(10)->Arg(100);

// The floor: each listener's method called directly with one record, no list and no delegate.
void BM_DirectCall(benchmark::State& state) {
  const int listeners = static_cast<int>(state.range(0));
  std::vector<Listener> objects(static_cast<size_t>(listeners));
  pellumo::BaseEvent record(pellumo::EventType::DRAGING, 0);
  long before = g_allocations.load();
  int i = 0;
  for (auto _ : state) {
    record.Reset(pellumo::EventType::DRAGING, ++i);
    for (auto& l : objects) l.On(record);
    benchmark::ClobberMemory();
  }
  Report(state, g_allocations.load() - before, listeners);
  long total = 0;
  for (auto& l : objects) total += l.sum;
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_DirectCall)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
