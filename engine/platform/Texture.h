#pragma once

#include <memory>
#include <string>

#include "engine/base/Math.h"

namespace engine {

// A picture on the render device. The device subclasses it; the rest of the engine sees only
// its size.
class Texture {
 public:
  Texture(int width, int height) : width_(width), height_(height) {}
  virtual ~Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
};

// A named region of a texture with optional nine-slice borders (pixels: left, bottom, right,
// top). `rect` is in texture pixels, y down.
struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  Rect rect;
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
  std::string sourcePath;  // the file it came from, for the grey variant

  Vec2 size() const { return {rect.width, rect.height}; }
  bool HasBorder() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }
};

}  // namespace engine
