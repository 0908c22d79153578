// The recycling list's cost must not grow with its data: the leaderboard's list (its rows, its
// geometry) with 100,000 rows against the same list with 10, each scrolled at the same steady
// speed (the long one from its middle, the short one back and forth between its ends), with the
// whole frame (update and render) timed, and the heap the screen holds once it has scrolled. Each
// run measures both lists, alternating which goes first; ratios are of one run.
// Run: SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/release/bench/list_bench [--runs K]
//      [--frames N]
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "bench/Spread.h"
#include "core/widgets/RecyclingListView.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/testing/TestDriver.h"
#include "engine/widgets/ScrollView.h"
#include "modes/battle/RankItem.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kSpeed = 1500;  // units per second, a brisk flick

// The leaderboard's list on a screen of its own: 662 x 1000, rows of ListItems/RankItem.
nlohmann::json ListScreen() {
  return nlohmann::json::parse(R"({
    "name": "Board", "rect": {"size": [662, 1000]},
    "components": [
      {"type": "Image", "sprite": "Texture/white", "color": "#DCE8FF"},
      {"type": "ScrollView", "content": "Content", "horizontal": false},
      {"type": "RecyclingListView", "cellWidth": 662, "cellHeight": 124, "cellHeightSpace": 10,
       "viewCount": 9, "scrollRect": "", "content": "Content", "itemTemplate": "ListItems/RankItem"}],
    "children": [{"name": "Content", "rect": {"anchor": "top-left", "pivot": [0, 1], "size": [662, 0]}}]
  })");
}

// A row made from its index, so the caller holds no data per row and what the screen holds is
// the list's own. Both lists show the same ten rows over and over (places 11 to 20): a row deep
// in a long board has a longer place and name, whose larger text pictures would be the text's
// cost, not the list's.
pellumo::wire::RankItemData Row(int index) {
  const int k = index % 10;
  pellumo::wire::RankItemData row;
  row.rank = 11 + k;
  row.user_id = 1000 + k;
  row.name = "Player " + std::to_string(11 + k);
  row.dan = {1 + k % 6, 1 + k % 3};
  return row;
}

size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

struct Figures {
  double frameUs = 0;  // median whole frame while scrolling
  double heapKb = 0;   // heap held by the screen after scrolling
  int linesCrossed = 0;
};

// Builds the screen, fills it with `rows`, scrolls it for `frames` frames and takes it down again.
bool Measure(engine::TestDriver& driver, int rows, int frames, Figures& out) {
  engine::Engine& e = driver.engine();
  driver.RunFrames(2);
  malloc_trim(0);
  const size_t before = HeapInUse();
  auto booted = driver.Boot(ListScreen(), "list_bench");
  if (!booted) {
    std::fprintf(stderr, "%s\n", booted.error().message.c_str());
    return false;
  }
  engine::Node* screen = booted.value();
  auto* list = screen->GetComponent<pellumo::RecyclingListView>();
  auto* scroll = screen->GetComponent<engine::ScrollView>();
  list->onInitializeItem = [](engine::Node* item, int index) {
    if (auto* row = item->GetComponent<pellumo::RankItem>()) row->SetInfo(Row(index), true);
  };
  list->Init(rows);
  if (rows > 100) list->SetCurrentIndex(rows / 2);
  const float range = std::max(1.0f, list->content->size().y - scroll->viewRect().height);
  float direction = -1;  // content moving up: later rows come in
  std::vector<double> times;
  int lastLine = list->curScrollPerLineIndex;
  out.linesCrossed = 0;
  for (int f = -60; f < frames; ++f) {  // the first 60 frames warm up
    // Turn at either end of a short list, as a player flicking back and forth would.
    const float y = list->content->anchoredPosition().y;
    if (y >= range - 10) direction = 1;
    if (y <= 10) direction = -1;
    scroll->SetVelocity({0, -direction * kSpeed});
    auto t0 = Clock::now();
    e.Frame(1.0f / 60.0f, /*render=*/true);
    if (f >= 0) times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (list->curScrollPerLineIndex != lastLine) {
      out.linesCrossed += f >= 0;
      lastLine = list->curScrollPerLineIndex;
    }
  }
  malloc_trim(0);
  out.heapKb = (static_cast<double>(HeapInUse()) - static_cast<double>(before)) / 1024.0;
  out.frameUs = bench::Median(times);
  screen->Destroy();
  driver.RunFrames(2);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3, frames = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--frames" && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
  }
  testsupport::TempDir dir;
  pellumo::GameApp::Options o;
  o.headless = true;
  o.dataDir = dir.Path();
  o.embeddedServer = false;
  o.showFirstScreen = false;
  auto booted = pellumo::GameApp::Boot(o);
  if (!booted) {
    std::fprintf(stderr, "%s\n", booted.error().message.c_str());
    return 1;
  }
  auto app = std::move(booted).value();
  if (!app->StartScene()) return 1;
  engine::TestDriver driver(app->engine());
  driver.RunFrames(2);

  constexpr int kLong = 100000, kShort = 10;
  Figures warm;
  if (!Measure(driver, kLong, frames / 4, warm) || !Measure(driver, kShort, frames / 4, warm)) return 1;

  std::vector<double> longUs, shortUs, timeRatio, longKb, shortKb, heapRatio;
  for (int run = 0; run < runs; ++run) {
    Figures a, b;
    const bool longFirst = run % 2 == 1;
    bool ok = longFirst ? Measure(driver, kLong, frames, a) && Measure(driver, kShort, frames, b)
                        : Measure(driver, kShort, frames, b) && Measure(driver, kLong, frames, a);
    if (!ok) return 1;
    std::printf("run %d: %d rows %.0f us/frame, %.0f KB, %d lines crossed; %d rows %.0f us/frame, %.0f KB, %d lines "
                "crossed: time %.2f, heap %.2f\n",
                run + 1, kLong, a.frameUs, a.heapKb, a.linesCrossed, kShort, b.frameUs, b.heapKb, b.linesCrossed,
                a.frameUs / b.frameUs, a.heapKb / b.heapKb);
    longUs.push_back(a.frameUs);
    shortUs.push_back(b.frameUs);
    timeRatio.push_back(a.frameUs / b.frameUs);
    longKb.push_back(a.heapKb);
    shortKb.push_back(b.heapKb);
    heapRatio.push_back(a.heapKb / b.heapKb);
  }
  std::printf("\nmin / median / max over %d run(s) of %d scrolling frames\n", runs, frames);
  std::printf("  %d rows, whole frame   %s us\n", kLong, bench::Spread(longUs, "%.0f").c_str());
  std::printf("  %d rows, whole frame       %s us\n", kShort, bench::Spread(shortUs, "%.0f").c_str());
  std::printf("  frame, %d / %d      %s\n", kLong, kShort, bench::Spread(timeRatio, "%.2f").c_str());
  std::printf("  %d rows, heap held     %s KB\n", kLong, bench::Spread(longKb, "%.0f").c_str());
  std::printf("  %d rows, heap held         %s KB\n", kShort, bench::Spread(shortKb, "%.0f").c_str());
  std::printf("  heap, %d / %d       %s\n", kLong, kShort, bench::Spread(heapRatio, "%.2f").c_str());
  return 0;
}
