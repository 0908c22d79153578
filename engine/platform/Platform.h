#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Result.h"
#include "engine/platform/InputEvent.h"

namespace engine {

class RenderDevice;
class FontLibrary;

// The host seam: a window (or an offscreen surface), its events, fonts and the render device.
// Only this folder includes SDL; a phone port replaces this implementation.
class Platform {
 public:
  struct Options {
    bool headless = false;
    int width = 0;   // window or surface size in pixels; 0 picks a size that fits the display
    int height = 0;
    std::string title = "Pellumo";
    float canvasAspect = 750.0f / 1334.0f;
    // The file of a font by its resource name ("Fonts/Quicksand-Bold"); without one, or when it
    // answers nothing, the system's copies of the faces are used.
    std::function<std::optional<std::filesystem::path>(std::string_view name)> findFont;
  };

  // Opens the window (or the offscreen surface when headless). Fails with a clear reason when
  // there is no display to open a window on.
  static Result<std::unique_ptr<Platform>> Create(const Options& options);
  virtual ~Platform() = default;

  virtual bool headless() const = 0;
  virtual RenderDevice& device() = 0;
  virtual FontLibrary& fonts() = 0;
  // Events since the last call, positions in output pixels. A headless platform has none; the
  // test driver injects events instead.
  virtual void PollEvents(std::vector<InputEvent>& out) = 0;
  // Screen density in dots per inch (160 when the platform cannot tell).
  virtual float dpi() const = 0;
  virtual void StartTextInput() = 0;
  virtual void StopTextInput() = 0;
  // Monotonic seconds.
  virtual double Now() const = 0;
  // Sleeps the calling thread.
  virtual void Sleep(double seconds) = 0;
};

}  // namespace engine
