#pragma once

#include <vector>

#include "engine/platform/RenderDevice.h"

namespace enginetest {

// A render device that draws nothing and records each draw call's colour, clip and first vertex,
// and vertices, so tests can check what was drawn where and in which order without a window.
class RecordingDevice final : public engine::RenderDevice {
 public:
  struct Draw {
    engine::Color color;
    bool clipped;
    engine::PixelRect clip;
    float x, y;  // first vertex
    int vertexCount;
    std::vector<engine::Vertex> vertices;
  };

  RecordingDevice(int w, int h) : w_(w), h_(h) {}

  std::shared_ptr<engine::Texture> CreateTexture(const engine::Bitmap& b) override {
    return std::make_shared<engine::Texture>(b.width, b.height);
  }
  void UpdateTexture(engine::Texture&, const engine::Bitmap&) override {}
  int width() const override { return w_; }
  int height() const override { return h_; }
  void BeginFrame(engine::Color) override { draws.clear(); }
  void SetClip(const engine::PixelRect* clip) override {
    clipped_ = clip != nullptr;
    if (clip) clip_ = *clip;
  }
  void DrawTriangles(const engine::Texture*, const engine::Vertex* v, int n, const int*, int) override {
    draws.push_back({v[0].color, clipped_, clip_, v[0].x, v[0].y, n, std::vector<engine::Vertex>(v, v + n)});
  }
  void EndFrame() override {}
  engine::Result<engine::Bitmap> ReadPixels() override { return engine::Error{"recording device keeps no pixels"}; }

  std::vector<Draw> draws;

 private:
  int w_, h_;
  bool clipped_ = false;
  engine::PixelRect clip_;
};

}  // namespace enginetest
