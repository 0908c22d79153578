/*
 * Builds the engine, tears it down and drives it frame by frame. Create makes resources, platform,
 * templates and scene in that order, and the destructor starts with the scene. Platform events and
 * those from InjectEvent gather in one pending list in canvas units, which Frame hands to the
 * input before the first stage runs. RunWindowed repeats Frame and paces it, while Screenshot
 * draws without advancing time.
 */
#include "engine/app/Engine.h"

#include <cassert>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/input/EventSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/Templates.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(const Options& options) : options_(options) {}

Result<std::unique_ptr<Engine>> Engine::Create(const Options& options) {
  assert(!g_current && "Engine::Create: an engine already exists; destroy it first");
  std::unique_ptr<Engine> engine(new Engine(options));
  auto roots = options.resourceRoots.empty() ? Resources::DefaultRoots() : options.resourceRoots;
  engine->resources_ = std::make_unique<Resources>(roots);
  Platform::Options po;
  po.headless = options.headless;
  po.title = options.title;
  po.canvasAspect = options.canvasSize.x / options.canvasSize.y;
  po.width = options.outputWidth > 0 ? options.outputWidth : (options.headless ? static_cast<int>(options.canvasSize.x) : 0);
  po.height = options.outputHeight > 0 ? options.outputHeight : (options.headless ? static_cast<int>(options.canvasSize.y) : 0);
  auto platform = Platform::Create(po, *engine->resources_);
  if (!platform) return platform.error();
  engine->platform_ = std::move(platform).value();
  // Platform::Create takes the resources, so they are made first and get the device and fonts only
  // now.
  engine->resources_->SetDevice(&engine->platform_->device());
  engine->resources_->SetFonts(&engine->platform_->fonts());
  engine->templates_ = std::make_unique<Templates>(*engine->resources_);
  RegisterEngineComponents();
  // Set before the scene is made, so Engine::Get() already works inside Scene's constructor.
  g_current = engine.get();
  engine->scene_ = std::make_unique<Scene>(options.canvasSize);
  // Drag threshold: ceil(dpi / 80) pixels, kept in canvas units.
  float pixels = std::ceil(engine->platform_->dpi() / 80.0f);
  // At 160 dpi the threshold is 2 pixels; with a scale of 0.5 that is 4 canvas units.
  float scale = engine->CanvasToScreen().a;
  engine->dragThreshold_ = scale > 0 ? pixels / scale : pixels;
  // Pointer routing runs from the first frame, whether or not anything has asked for it yet.
  engine->System<EventSystem>();
  return engine;
}

Engine::~Engine() {
  // The scene goes first: its components' OnDestroy hooks may still reach the engine.
  scene_.reset();
  // System<T>() records a system after constructing it, so one requested by another's constructor
  // sits earlier in the list and outlives its user.
  for (auto it = systemOrder_.rbegin(); it != systemOrder_.rend(); ++it) systems_.erase(*it);
  templates_.reset();
  resources_.reset();  // releases textures before their device
  platform_.reset();
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::Get() {
  assert(g_current && "Engine::Get: no engine exists; create one with Engine::Create");
  return *g_current;
}

Engine* Engine::TryGet() { return g_current; }

RenderDevice& Engine::device() { return platform_->device(); }

Affine Engine::CanvasToScreen() const {
  RenderDevice& d = platform_->device();
  return SceneRenderer::LetterboxTransform(scene_ ? scene_->canvasSize() : options_.canvasSize, d.width(), d.height());
}

Vec2 Engine::ScreenToCanvas(Vec2 pixels) const { return CanvasToScreen().Inverse().Apply(pixels); }

void Engine::InjectEvent(InputEvent event) { pending_.push_back(std::move(event)); }

void Engine::Frame(float unscaledDt, bool render) {
  time_.Advance(unscaledDt);
  std::vector<InputEvent> platformEvents;
  platform_->PollEvents(platformEvents);
  for (auto& e : platformEvents) {
    e.position = ScreenToCanvas(e.position);
    pending_.push_back(std::move(e));
  }
  // Injected events come before this frame's platform events, since those were appended last.
  input_.BeginFrame(std::move(pending_));
  pending_.clear();
  if (input_.quitRequested()) quit_ = true;
  loop_.Run(FrameStage::kInput);
  loop_.Run(FrameStage::kServices);

  fixedAccumulator_ += time_.deltaTime;
  int steps = 0;
  // With a fixed step of 0.02 s, a 0.05 s frame runs two steps and carries 0.01 s over; a 0.5 s
  // frame stops after eight.
  while (fixedAccumulator_ >= time_.fixedDeltaTime && steps < 8) {
    scene_->RunFixedUpdate();
    loop_.Run(FrameStage::kFixedUpdate);
    fixedAccumulator_ -= time_.fixedDeltaTime;
    ++steps;
  }
  if (steps == 8) fixedAccumulator_ = 0;  // too far behind: drop the backlog rather than spiral

  scene_->RunUpdate();
  loop_.Run(FrameStage::kUpdate);
  loop_.Run(FrameStage::kRoutines);
  loop_.Run(FrameStage::kTweens);
  scene_->RunLateUpdate();
  loop_.Run(FrameStage::kLateUpdate);
  // Objects destroyed during the updates go before drawing; the second flush takes those destroyed
  // in the end-of-frame stage.
  scene_->FlushDestroyed();
  if (render) Render();
  loop_.Run(FrameStage::kEndOfFrame);
  scene_->FlushDestroyed();
}

void Engine::Render() {
  SceneRenderer renderer;
  renderer.Render(*scene_, platform_->device(), *resources_, CanvasToScreen(), options_.clearColor);
}

Result<Bitmap> Engine::Screenshot() {
  // The capture is requested before drawing, because it applies to the next frame.
  platform_->device().CaptureNextFrame();
  Render();
  return platform_->device().ReadPixels();
}

Status Engine::SaveScreenshot(const std::filesystem::path& path) {
  auto shot = Screenshot();
  if (!shot) return shot.error();
  return SavePng(shot.value(), path);
}

int Engine::RunWindowed() {
  double last = platform_->Now();
  while (!quit_) {
    double now = platform_->Now();
    Frame(static_cast<float>(now - last), true);
    last = now;
    // A rate below 1 counts as 1, avoiding division by zero. At 60 the frame gets 16.7 ms, so
    // after 5 ms of work it sleeps 11.7 ms.
    double frameTime = 1.0 / std::max(1, time_.targetFrameRate);
    double spent = platform_->Now() - now;
    if (spent < frameTime) platform_->Sleep(frameTime - spent);
  }
  return 0;
}

}  // namespace engine
