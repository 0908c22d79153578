#include "app/ClientApp.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/tour/Tour.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/template/Templates.h"

namespace pellumo {

namespace {

// The headless clock: every frame lasts exactly this long.
constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

// The template the option names: a template name ("UI/Gallery"), or the path of a template file
// (a screen being drawn, anywhere on disk), built under `parent`.
engine::Result<engine::Node*> BuildTemplate(engine::Engine& engine, const std::string& nameOrFile,
                                            engine::Node* parent) {
  const std::filesystem::path file(nameOrFile);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return engine.templates().Instantiate(nameOrFile, parent);
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const nlohmann::json tree = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (tree.is_discarded()) return engine::Error{file.string() + ": not valid JSON"};
  auto built = engine.templates().BuildFromJson(tree, file.string());
  if (!built) return built.error();
  return parent->AddChild(std::move(built).value());
}

// One template on its own, for looking at screens and art sheets.
int ShowTemplate(const ClientOptions& options) {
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
  RegisterAllComponents();
  auto root = BuildTemplate(*engine, options.templatePath, engine->scene().root());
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

// The game. Headless, the frames use the virtual clock, but a frame waits (in real time, up to
// a few seconds) while requests are in flight, so the server's answers come in on schedule.
int RunGame(const ClientOptions& options) {
  GameApp::Options go;
  go.headless = options.headless;
  go.dataDir = options.dataDir;
  go.serverUrl = options.serverUrl;
  go.width = options.width;
  go.height = options.height;
  for (auto& r : options.resourceRoots) go.resourceRoots.emplace_back(r);
  auto booted = GameApp::Boot(go);
  if (!booted) {
    std::fprintf(stderr, "pellumo: %s\n", booted.error().message.c_str());
    return 1;
  }
  auto app = std::move(booted).value();
  if (auto started = app->StartScene(); !started) {
    std::fprintf(stderr, "pellumo: %s\n", started.error().message.c_str());
    return 1;
  }
  engine::Engine& engine = app->engine();
  if (!options.headless) return engine.RunWindowed();
  for (int i = 0; i < options.frames; ++i) {
    // While a request is in flight a frame also lasts its length in real time, as in the tour.
    const bool waiting = GameApp::RequestsInFlight();
    auto frameStart = std::chrono::steady_clock::now();
    engine.Frame(kHeadlessFrameSeconds, false);
    if (waiting)
      std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                     std::chrono::duration<double>(kHeadlessFrameSeconds)));
  }
  if (!options.screenshot.empty()) {
    if (auto saved = engine.SaveScreenshot(options.screenshot); !saved) {
      std::fprintf(stderr, "pellumo: %s\n", saved.error().message.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int RunClient(const ClientOptions& options) {
  if (!options.templatePath.empty()) return ShowTemplate(options);
  if (!options.tourDir.empty()) return RunTour(options.tourDir, options.serverUrl, options.dataDir);
  return RunGame(options);
}

}  // namespace pellumo
