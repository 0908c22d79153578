/*
 * Builds the engine's parts in dependency order, drives them frame by frame and tears them down
 * from the scene to the platform. Create wires the owned objects to the context's raw pointers,
 * which the rest of the engine reads. Frame merges injected and device events, then runs the scene
 * passes and loop stages in a fixed sequence; RunWindowed repeats it against the platform clock.
 * Rendering is separate from stepping, so a screenshot draws the current scene without advancing
 * time.
 */
#include "engine/runtime/Engine.h"

#include <cassert>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/input/EventSystem.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RenderDevice.h"
#include "engine/render/SceneRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/template/Templates.h"

namespace engine {

Engine::Engine(const Options& options) : EngineContext(options.headless), options_(options) {}

Result<std::unique_ptr<Engine>> Engine::Create(const Options& options) {
  assert(!EngineContext::TryGet() && "Engine::Create: an engine already exists; destroy it first");
  std::unique_ptr<Engine> engine(new Engine(options));
  auto roots = options.resourceRoots.empty() ? Resources::DefaultRoots() : options.resourceRoots;
  // Resources come before the platform because the font lookup passed to it searches them; the
  // device and fonts are connected once the platform exists.
  engine->ownedResources_ = std::make_unique<Resources>(roots);
  engine->resources_ = engine->ownedResources_.get();
  Platform::Options po;
  po.headless = options.headless;
  po.title = options.title;
  po.canvasAspect = options.canvasSize.x / options.canvasSize.y;
  // An explicit size wins. Otherwise a headless run takes the canvas size, 750 by 1334 by default,
  // and a windowed one passes 0.
  po.width = options.outputWidth > 0 ? options.outputWidth : (options.headless ? static_cast<int>(options.canvasSize.x) : 0);
  po.height = options.outputHeight > 0 ? options.outputHeight : (options.headless ? static_cast<int>(options.canvasSize.y) : 0);
  Resources* resources = engine->resources_;
  po.findFont = [resources](std::string_view name) { return resources->Find(name, {".ttf", ".otf"}); };
  auto platform = Platform::Create(po);
  if (!platform) return platform.error();
  engine->ownedPlatform_ = std::move(platform).value();
  engine->platform_ = engine->ownedPlatform_.get();
  engine->resources_->SetDevice(&engine->platform_->device());
  engine->resources_->SetFonts(&engine->platform_->fonts());
  engine->ownedTemplates_ = std::make_unique<Templates>(*engine->resources_);
  engine->templates_ = engine->ownedTemplates_.get();
  engine->input_ = &engine->ownedInput_;
  RegisterEngineComponents();
  // Made current before the scene is built, so code reached from there can already use Get().
  engine->MakeCurrent();
  engine->ownedScene_ = std::make_unique<Scene>(options.canvasSize);
  engine->scene_ = engine->ownedScene_.get();
  // Drag threshold: ceil(dpi / 80) pixels, kept in canvas units.
  float pixels = std::ceil(engine->platform_->dpi() / 80.0f);
  float scale = engine->CanvasToScreen().a;
  // At 160 dpi the threshold is 2 pixels, which a scale of 0.5 turns into 4 canvas units. The test
  // on scale avoids dividing by zero.
  engine->dragThreshold_ = scale > 0 ? pixels / scale : pixels;
  // Pointer routing runs from the first frame, whether or not anything has asked for it yet.
  engine->System<EventSystem>();
  return engine;
}

Engine::~Engine() {
  // The scene goes first: its components' OnDestroy hooks may still reach the engine.
  ownedScene_.reset();
  // Cleared after the reset, so hooks run by the scene's destruction still find the pointer set.
  scene_ = nullptr;
  // Systems go while templates, resources and platform still exist; the routine scheduler, for
  // one, destroys its remaining coroutines here, and their locals may use those parts.
  DestroySystems();
  ownedTemplates_.reset();
  templates_ = nullptr;
  ownedResources_.reset();  // releases textures before their device
  resources_ = nullptr;
  ownedPlatform_.reset();
  platform_ = nullptr;
}

// The cast relies on the current context being an Engine.
Engine& Engine::Get() { return static_cast<Engine&>(EngineContext::Get()); }

Engine* Engine::TryGet() { return static_cast<Engine*>(EngineContext::TryGet()); }

RenderDevice& Engine::device() { return platform_->device(); }

Affine Engine::CanvasToScreen() const {
  RenderDevice& d = platform_->device();
  // Computed from the device size on each call, so a resized surface is picked up. Without a scene
  // the canvas size from the options stands in.
  return SceneRenderer::LetterboxTransform(scene_ ? scene_->canvasSize() : options_.canvasSize, d.width(), d.height());
}

Vec2 Engine::ScreenToCanvas(Vec2 pixels) const { return CanvasToScreen().Inverse().Apply(pixels); }

void Engine::InjectEvent(InputEvent event) { pending_.push_back(std::move(event)); }

void Engine::Frame(float unscaledDt, bool render) {
  time_.Advance(unscaledDt);
  std::vector<InputEvent> platformEvents;
  platform_->PollEvents(platformEvents);
  for (auto& e : platformEvents) {
    // Device events arrive in pixels and are converted here; injected ones are already in canvas
    // units and keep their place ahead of them.
    e.position = ScreenToCanvas(e.position);
    pending_.push_back(std::move(e));
  }
  // Pictures decoded ahead on worker threads get their textures here, on the main thread.
  resources_->AdoptPrefetched();
  ownedInput_.BeginFrame(std::move(pending_));
  // A moved-from vector has an unspecified state, so it is cleared before new events are added.
  pending_.clear();
  if (ownedInput_.quitRequested()) quit_ = true;
  loop_.Run(FrameStage::kInput);
  loop_.Run(FrameStage::kServices);

  fixedAccumulator_ += time_.deltaTime;
  int steps = 0;
  // With 0.05 seconds accumulated and a step of 0.02, two steps run and 0.01 carries over to the
  // next frame.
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
  // Flushed before rendering so objects destroyed during this frame are not drawn; the second
  // flush takes those destroyed by end-of-frame hooks.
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
  // The capture has to be requested before the render whose pixels ReadPixels returns.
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
    // The lower bound of 1 keeps a target rate of zero from dividing by zero.
    double frameTime = 1.0 / std::max(1, time_.targetFrameRate);
    double spent = platform_->Now() - now;
    // At a target of 60, a frame that took 5 ms leaves about 11.7 ms to wait. Sleep is used when
    // WaitIdle returns false; a late frame goes straight on.
    if (spent < frameTime && !loop_.WaitIdle(frameTime - spent)) platform_->Sleep(frameTime - spent);
  }
  return 0;
}

}  // namespace engine
