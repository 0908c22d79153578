#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Result.h"
#include "engine/context/EngineContext.h"
#include "engine/input/Input.h"
#include "engine/platform/Bitmap.h"

namespace engine {

class RenderDevice;

// The running engine: builds the platform, resources, templates and the scene, registers the
// engine's own template components, and drives the frames (windowed in real time, or headless
// one frame at a time). One exists at a time; the game reaches it through Engine::Get(), the
// layers below the runtime through the EngineContext it is.
class Engine : public EngineContext {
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
  ~Engine() override;

  // The engine in use; asserts that there is one.
  static Engine& Get();
  static Engine* TryGet();

  RenderDevice& device();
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

  Affine CanvasToScreen() const override;
  Vec2 ScreenToCanvas(Vec2 pixels) const;

  // Runs frames in real time, paced to the target frame rate, until the window closes or
  // RequestQuit. Returns the process exit code.
  int RunWindowed();
  void RequestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

 private:
  explicit Engine(const Options& options);

  Options options_;
  // The parts the context points at.
  std::unique_ptr<Resources> ownedResources_;
  std::unique_ptr<Platform> ownedPlatform_;
  std::unique_ptr<Templates> ownedTemplates_;
  std::unique_ptr<Scene> ownedScene_;
  Input ownedInput_;
  std::vector<InputEvent> pending_;
  float fixedAccumulator_ = 0;
  bool quit_ = false;
};

}  // namespace engine
