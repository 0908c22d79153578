#pragma once

#include <vector>

#include "engine/base/Math.h"
#include "engine/platform/RenderDevice.h"

namespace engine {

class Resources;

// What a graphic component needs while it draws: the device, the transform from canvas units
// to output pixels, the inherited opacity, and helpers that turn local geometry into vertices.
class DrawContext {
 public:
  DrawContext(RenderDevice& device, Resources& resources, const Affine& canvasToScreen)
      : device_(device), resources_(resources), canvasToScreen_(canvasToScreen) {}

  RenderDevice& device() { return device_; }
  Resources& resources() { return resources_; }
  const Affine& canvasToScreen() const { return canvasToScreen_; }
  // Output pixels per canvas unit (the letterbox scale).
  float pixelScale() const { return canvasToScreen_.a; }
  float alpha() const { return alpha_; }
  void SetAlpha(float alpha) { alpha_ = alpha; }

  // A quad covering `local` (node space) with texture coordinates `uv` (0..1, y down).
  void Quad(const Affine& localToWorld, const Texture* texture, const Rect& local, const Rect& uv, Colorf color);
  // A triangle list in node space; uv in 0..1.
  void Triangles(const Affine& localToWorld, const Texture* texture, const std::vector<Vec2>& positions,
                 const std::vector<Vec2>& uvs, const std::vector<int>& indices, Colorf color);

  int drawCalls() const { return drawCalls_; }

 private:
  RenderDevice& device_;
  Resources& resources_;
  Affine canvasToScreen_;
  float alpha_ = 1;
  int drawCalls_ = 0;
  std::vector<Vertex> vertices_;
};

}  // namespace engine
