#include "app/ClientApp.h"

#include <cstdio>

#include "engine/app/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/template/Templates.h"

namespace pellumo {

namespace {
// Shown until the game's own start screen exists.
constexpr const char* kDefaultScreen = "UI/Demo";
// The headless clock: every frame lasts exactly this long.
constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;
}  // namespace

int RunClient(const ClientOptions& options) {
  engine::Engine::Options eo;
  eo.headless = options.headless;
  eo.outputWidth = options.width;
  eo.outputHeight = options.height;
  for (auto& r : options.resourceRoots) eo.resourceRoots.emplace_back(r);
  auto created = engine::Engine::Create(eo);
  if (!created) {
    std::fprintf(stderr, "pellumo: %s\n", created.error().message.c_str());
    return 1;
  }
  auto engine = std::move(created).value();
  std::string screen = options.templatePath.empty() ? kDefaultScreen : options.templatePath;
  auto root = engine->templates().Instantiate(screen, engine->scene().root());
  if (!root) {
    std::fprintf(stderr, "pellumo: %s\n", root.error().message.c_str());
    return 1;
  }
  if (!options.headless) return engine->RunWindowed();

  for (int i = 0; i < options.frames; ++i) engine->Frame(kHeadlessFrameSeconds, false);
  if (!options.screenshot.empty()) {
    if (auto saved = engine->SaveScreenshot(options.screenshot); !saved) {
      std::fprintf(stderr, "pellumo: %s\n", saved.error().message.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace pellumo
