// HTTP round trips per second to a loopback server, with 1 and 16 transfers kept in flight.
// The client is polled in a tight loop here; the game polls once per frame, which bounds a
// single transfer's latency by the frame time but not the throughput of many.
#include "engine/services/HttpClient.h"

#include "tests/support/LoopbackHttpServer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using testsupport::LoopbackHttpServer;
using testsupport::Reply;
using testsupport::SeenRequest;

void BM_HttpRoundTrips(benchmark::State& state) {
  const int inFlight = static_cast<int>(state.range(0));
  const int perIteration = 256;
  LoopbackHttpServer server([](const SeenRequest& r) { return Reply{200, "{\"code\":0,\"echo\":" + r.body + "}", {}}; });
  engine::HttpClient client;
  const std::string url = server.Url("/game/answer/question");
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"Authorization", "token"}, {"tk", "0123456789abcdef"}, {"cid", "pellumo"}, {"platform", "1"}};
  std::int64_t failures = 0;
  for (auto _ : state) {
    int sent = 0;
    int done = 0;
    std::function<void()> sendOne = [&] {
      ++sent;
      client.Post(url, "{\"n\":" + std::to_string(sent) + "}", headers, [&](const engine::HttpResponse& r) {
        if (r.networkError || r.status != 200) ++failures;
        ++done;
        if (sent < perIteration) sendOne();
      });
    };
    for (int i = 0; i < inFlight; ++i) sendOne();
    while (done < perIteration) client.Poll();
  }
  if (failures > 0) state.SkipWithError("some round trips failed");
  state.SetItemsProcessed(state.iterations() * perIteration);
  state.counters["connections"] = server.ConnectionsAccepted();
}
BENCHMARK(BM_HttpRoundTrips)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
