#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <string>
#include <vector>

#include "engine/app/FrameLoop.h"
#include "engine/app/Time.h"
#include "engine/base/Math.h"
#include "engine/base/Result.h"
#include "engine/input/Input.h"
#include "engine/render/Bitmap.h"

namespace engine {

class Scene;
class Resources;
class Engine;

// A per-engine service that lives as long as the engine (tweens, routines, input routing,
// network clients). It is made on first request by Engine::System<T>() from T(Engine&), usually
// registers its frame hooks in its constructor, and is destroyed after the scene, so components'
// destroy hooks can still reach it.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
};
class Templates;
class Platform;
class RenderDevice;

// The running engine: platform, resources, templates, the scene, time and the frame loop. One
// exists at a time; engine code and the game reach it through Engine::Get().
class Engine {
 public:
  struct Options {
    bool headless = false;
    Vec2 canvasSize{750, 1334};
    int outputWidth = 0;   // window/surface pixels; 0 picks a default (headless: the canvas size)
    int outputHeight = 0;
    std::string title = "Pellumo";
    std::vector<std::filesystem::path> resourceRoots;  // empty: Resources::DefaultRoots()
    Color clearColor{24, 28, 48, 255};
  };

  // Creates the platform (window or offscreen surface) and everything on it.
  static Result<std::unique_ptr<Engine>> Create(const Options& options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine in use; asserts that there is one.
  static Engine& Get();
  static Engine* TryGet();

  Scene& scene() { return *scene_; }
  Resources& resources() { return *resources_; }
  Templates& templates() { return *templates_; }
  Platform& platform() { return *platform_; }
  RenderDevice& device();
  Time& time() { return time_; }
  FrameLoop& loop() { return loop_; }
  Input& input() { return input_; }
  bool headless() const { return options_.headless; }

  // The engine's single instance of system T, made on first use.
  template <typename T>
  T& System() {
    static_assert(std::is_base_of_v<EngineSystem, T>, "Engine::System<T>: T must derive from EngineSystem");
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it == systems_.end()) {
      auto made = std::make_unique<T>(*this);
      T* raw = made.get();
      systemOrder_.push_back(std::type_index(typeid(T)));
      systems_.emplace(std::type_index(typeid(T)), std::move(made));
      return *raw;
    }
    return static_cast<T&>(*it->second);
  }
  template <typename T>
  T* FindSystem() {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Runs one frame that lasted `unscaledDt` real seconds: input, services, fixed steps, update,
  // routines, tweens, late update, end-of-frame destruction, then rendering when `render`.
  void Frame(float unscaledDt, bool render);
  // Events for the next frame, in canvas units (the test driver uses this instead of a device).
  void InjectEvent(InputEvent event);
  // Renders the scene now into the device.
  void Render();
  // Renders and returns the frame's pixels (canvas-sized when headless).
  Result<Bitmap> Screenshot();
  Status SaveScreenshot(const std::filesystem::path& path);

  // The transform from canvas units to output pixels for the current output size.
  Affine CanvasToScreen() const;
  Vec2 ScreenToCanvas(Vec2 pixels) const;
  // The drag threshold in canvas units: ceil(dpi / 80) pixels.
  float dragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float units) { dragThreshold_ = units; }

  // Runs frames in real time, paced to the target frame rate, until the window closes or
  // RequestQuit. Returns the process exit code.
  int RunWindowed();
  void RequestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

 private:
  explicit Engine(const Options& options);

  Options options_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Templates> templates_;
  std::unique_ptr<Scene> scene_;
  std::map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
  std::vector<std::type_index> systemOrder_;  // destroyed newest first
  Time time_;
  FrameLoop loop_;
  Input input_;
  std::vector<InputEvent> pending_;
  float fixedAccumulator_ = 0;
  float dragThreshold_ = 2;
  bool quit_ = false;
};

}  // namespace engine
