// A full screen of text, headless at the reference size: the cost of a frame when every text
// is laid out and rasterised again (its words changed) against a frame drawn from the cached
// textures, for plain texts and for texts with colour and size tags.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kRows = 22;  // 22 paragraphs of two or three wrapped lines fill 750 x 1334

const char* kWords[] = {"answer", "quiz",   "lantern", "energy", "battle", "coins",  "reward", "puzzle",
                        "daily",  "ladder", "shop",    "draw",   "prize",  "streak", "level",  "hint"};

// Builds sixteen words and then the frame number. The number matters because the word choice
// repeats every 16 frames: without it, frames 0 and 16 would give the same string.
std::string Paragraph(int row, int frame, bool rich) {
  std::string s;
  for (int w = 0; w < 16; ++w) {
    // A step of 3 through 16 words visits each word once per paragraph, while row and frame only
    // shift the start: row 1, frame 0 begins at index 7, "puzzle".
    const char* word = kWords[(row * 7 + w * 3 + frame) % 16];
    // With sixteen words, the colour tag falls on w = 2, 7 and 12 and the size tag on 4 and 11, so
    // a rich paragraph carries five tagged words.
    if (rich && w % 5 == 2) {
      s += std::string("<color=#FF5C8A>") + word + "</color>";
    } else if (rich && w % 7 == 4) {
      s += std::string("<size=30>") + word + "</size>";
    } else {
      s += word;
    }
    s += ' ';
  }
  return s + std::to_string(frame);
}

struct TextScreen {
  std::unique_ptr<engine::Engine> engine;
  std::vector<engine::Text*> texts;
  bool rich;

  explicit TextScreen(bool richText) : rich(richText) {
    engine::Engine::Options o;
    o.headless = true;
    auto made = engine::Engine::Create(o);
    if (!made) {
      std::fprintf(stderr, "%s\n", made.error().message.c_str());
      std::abort();
    }
    engine = std::move(made).value();
    engine::Node* root = engine->scene().root();
    for (int r = 0; r < kRows; ++r) {
      engine::Node* n = root->CreateChild("Row" + std::to_string(r));
      n->SetSizeDelta({710, 58});
      // Rows step down by 60 for a height of 58, which leaves a gap of 2: row 0 gets y 611, row 21
      // gets -649.
      n->SetAnchoredPosition({0, 640 - 29 - r * 60.0f});
      auto* t = n->AddComponent<engine::Text>();
      t->SetFontSize(22);
      t->SetAlignment(engine::TextAlign::kUpperLeft);
      t->SetColor({0.23f, 0.25f, 0.36f, 1});
      t->SetText(Paragraph(r, 0, rich));
      texts.push_back(t);
    }
    engine->Render();  // the first frame rasterises everything
  }
  void ChangeAll(int frame) {
    for (size_t r = 0; r < texts.size(); ++r) texts[r]->SetText(Paragraph(static_cast<int>(r), frame, rich));
  }
  int renders() const {
    int n = 0;
    for (auto* t : texts) n += t->renderCount();
    return n;
  }
};

// Averages the renders made since `before`, which callers read after construction so that the
// first frame is left out. The divisor is at least 1, so zero iterations cannot divide by zero.
void Report(benchmark::State& state, const TextScreen& screen, int before) {
  state.counters["texts"] = static_cast<double>(screen.texts.size());
  state.counters["rebuilds/frame"] =
      static_cast<double>(screen.renders() - before) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

void BM_TextScreenCached(benchmark::State& state) {
  TextScreen screen(state.range(0) != 0);
  int before = screen.renders();
  for (auto _ : state) screen.engine->Render();
  Report(state, screen, before);
}
BENCHMARK(BM_TextScreenCached)->Arg(0)->Arg(1)->ArgName("rich")->Unit(benchmark::kMicrosecond);

void BM_TextScreenRerendered(benchmark::State& state) {
  TextScreen screen(state.range(0) != 0);
  int before = screen.renders();
  int frame = 0;
  for (auto _ : state) {
    // Counting starts at 1 because the constructor used frame 0, so the first iteration changes
    // the words too. Building the strings is part of the measured time.
    screen.ChangeAll(++frame);
    screen.engine->Render();
  }
  Report(state, screen, before);
}
BENCHMARK(BM_TextScreenRerendered)->Arg(0)->Arg(1)->ArgName("rich")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
