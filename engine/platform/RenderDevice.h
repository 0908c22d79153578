#pragma once

#include <memory>

#include "engine/base/Math.h"
#include "engine/base/Result.h"
#include "engine/platform/Bitmap.h"
#include "engine/platform/Texture.h"

namespace engine {

// One vertex of a textured, coloured triangle, in output pixels (y down). Laid out like the
// SDL vertex so the SDL device can pass arrays through unchanged.
struct Vertex {
  float x, y;
  Color color;
  float u, v;
};

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The seam between the scene renderer and a graphics backend. The SDL backend draws into a
// window or an offscreen surface; tests use a recording device.
class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  virtual std::shared_ptr<Texture> CreateTexture(const Bitmap& bitmap) = 0;
  // Replaces the pixels of a texture made by this device (same size).
  virtual void UpdateTexture(Texture& texture, const Bitmap& bitmap) = 0;

  // Output size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;

  virtual void BeginFrame(Color clear) = 0;
  // Restricts drawing to `clip` (output pixels); null removes the restriction.
  virtual void SetClip(const PixelRect* clip) = 0;
  // Draws indexed triangles; a null texture draws flat colour.
  virtual void DrawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                             int indexCount) = 0;
  virtual void EndFrame() = 0;

  // Asks the device to keep the pixels of the next finished frame (a window's back buffer is
  // gone once presented). Offscreen devices always keep them.
  virtual void CaptureNextFrame() {}
  // The pixels of the last finished frame that was kept.
  virtual Result<Bitmap> ReadPixels() = 0;
};

}  // namespace engine
