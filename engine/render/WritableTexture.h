#pragma once

#include <memory>

#include "engine/platform/Bitmap.h"
#include "engine/platform/Texture.h"

namespace engine {

class RenderDevice;

// A picture whose pixels the game reads and changes (a scratch-off layer, a painted mask): the
// pixels live on the CPU, and the texture on the render device is refreshed from them at the
// next draw after they changed. Rows run top to bottom; pixels are RGBA, not premultiplied.
class WritableTexture {
 public:
  explicit WritableTexture(Bitmap pixels) : pixels_(std::move(pixels)) {}

  int width() const { return pixels_.width; }
  int height() const { return pixels_.height; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < pixels_.width && y < pixels_.height; }
  // Pixels outside the picture read as clear and ignore writes.
  Color GetPixel(int x, int y) const { return Contains(x, y) ? pixels_.At(x, y) : Color{0, 0, 0, 0}; }
  void SetPixel(int x, int y, Color color);
  // Direct access to every pixel; call Apply() after changing them this way.
  Bitmap& pixels() { return pixels_; }
  const Bitmap& pixels() const { return pixels_; }
  // Marks the pixels changed, so the next draw uploads them.
  void Apply() { dirty_ = true; }
  // How many times the pixels went to the device (for tests and benchmarks).
  int uploadCount() const { return uploads_; }

  // The texture on `device`, made or refreshed if the pixels changed since the last call.
  const Texture* Upload(RenderDevice& device);

 private:
  Bitmap pixels_;
  std::shared_ptr<Texture> texture_;
  bool dirty_ = true;
  int uploads_ = 0;
};

}  // namespace engine
