#pragma once

// Private to engine/platform: the SDL renderer behind RenderDevice.
#include <SDL.h>

#include "engine/platform/RenderDevice.h"

namespace engine {

class SdlRenderDevice final : public RenderDevice {
 public:
  // Draws into a window's renderer (owned by the caller).
  explicit SdlRenderDevice(SDL_Renderer* renderer);
  // Draws with the software renderer into an offscreen RGBA surface of this size.
  static std::unique_ptr<SdlRenderDevice> CreateOffscreen(int width, int height);
  ~SdlRenderDevice() override;

  std::shared_ptr<Texture> CreateTexture(const Bitmap& bitmap) override;
  void UpdateTexture(Texture& texture, const Bitmap& bitmap) override;
  int width() const override;
  int height() const override;
  void BeginFrame(Color clear) override;
  void SetClip(const PixelRect* clip) override;
  void DrawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount) override;
  void EndFrame() override;
  void CaptureNextFrame() override { wantReadback_ = true; }
  Result<Bitmap> ReadPixels() override;

  SDL_Renderer* renderer() const { return renderer_; }

 private:
  SdlRenderDevice() = default;

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen target; null for a window
  bool ownsRenderer_ = false;
  Bitmap lastFrame_;
  bool lastFrameValid_ = false;
  bool wantReadback_ = false;
};

}  // namespace engine
