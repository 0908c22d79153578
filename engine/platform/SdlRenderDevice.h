#pragma once

// Private to engine/platform: the SDL renderer behind RenderDevice. (The frame bench also reaches
// it, to replay a frame's SDL calls on their own.)
#include <SDL.h>

#include <vector>

#include "engine/platform/RenderDevice.h"

namespace engine {

// One call the device made on its SDL renderer, as recorded for a replay.
struct SdlDrawCall {
  enum class Kind {
    kClip,      // SDL_RenderSetClipRect(clipped ? &clip : null)
    kCopy,      // colour and alpha mod `color` on `texture`, SDL_RenderCopyF(texture, src, dst)
    kFill,      // draw colour `color`, SDL_RenderFillRectF(dst)
    kGeometry,  // mods reset to white on `texture` (when there is one), SDL_RenderGeometry
  };
  Kind kind = Kind::kCopy;
  SDL_Texture* texture = nullptr;
  SDL_Rect src{};
  SDL_FRect dst{};
  SDL_Rect clip{};
  bool clipped = false;
  SDL_Color color{};
  int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;  // into the log's arrays
};

// The SDL calls of one frame, from the clear to the flush, in order. The textures are the
// device's own: a log is replayed while the frame it came from is still on screen.
struct SdlDrawLog {
  SDL_Color clear{};
  std::vector<SdlDrawCall> calls;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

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
  // Records the SDL calls of the next frame (BeginFrame to EndFrame) into `log`, replacing what
  // it held. The log must outlive that frame.
  void RecordNextFrame(SdlDrawLog* log) { pendingLog_ = log; }

 private:
  SdlRenderDevice() = default;

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen target; null for a window
  bool ownsRenderer_ = false;
  Bitmap lastFrame_;
  bool lastFrameValid_ = false;
  bool wantReadback_ = false;
  SdlDrawLog* pendingLog_ = nullptr;
  SdlDrawLog* log_ = nullptr;  // recording the frame in progress
};

}  // namespace engine
