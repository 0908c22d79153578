// Flushes per second of the key-value store: each flush commits a small change (the way every
// player-state setter writes through), or a batch of twenty keys, to a file on disk.
#include "engine/services/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pellumo-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  std::filesystem::path File() const { return path_ / "store.sqlite"; }

 private:
  std::filesystem::path path_;
};

void BM_StoreFlush(benchmark::State& state) {
  const int keysPerFlush = static_cast<int>(state.range(0));
  ScratchFolder folder;
  engine::KeyValueStore store(folder.File());
  std::int32_t n = 0;
  for (auto _ : state) {
    for (int k = 0; k < keysPerFlush; ++k) {
      store.SetInt("COUNTER_" + std::to_string(k), ++n);
    }
    store.SetString("TOKEN", "token-" + std::to_string(n));
    if (auto failure = store.Flush()) state.SkipWithError(failure->c_str());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["keys_per_flush"] = keysPerFlush + 1;
}
BENCHMARK(BM_StoreFlush)->Arg(1)->Arg(20)->UseRealTime();

void BM_StoreRead(benchmark::State& state) {
  ScratchFolder folder;
  engine::KeyValueStore store(folder.File());
  for (int k = 0; k < 30; ++k) store.SetInt("KEY_" + std::to_string(k), k);
  (void)store.Flush();
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.GetInt("KEY_17", -1) + k++);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreRead);

}  // namespace

BENCHMARK_MAIN();
