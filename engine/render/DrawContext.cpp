/*
 * Turns quads and triangle lists in node space into device vertices. Both paths chain the node
 * transform with the canvas-to-screen one, scale the tint's opacity by the inherited alpha, and
 * return before reaching the device when the result is not above zero, so drawCalls_ counts
 * submitted calls.
 */
#include "engine/render/DrawContext.h"

namespace engine {

void DrawContext::Quad(const Affine& localToWorld, const Texture* texture, const Rect& local, const Rect& uv,
                       Colorf color) {
  Affine m = canvasToScreen_ * localToWorld;
  color.a *= alpha_;
  if (color.a <= 0) return;
  Color c = color.ToColor();
  Vec2 p0 = m.Apply({local.x, local.y});                              // bottom-left
  Vec2 p1 = m.Apply({local.x + local.width, local.y});                // bottom-right
  Vec2 p2 = m.Apply({local.x + local.width, local.y + local.height}); // top-right
  Vec2 p3 = m.Apply({local.x, local.y + local.height});               // top-left
  float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
  // Local y goes up but v goes down, so the bottom corners take the larger v1 and the top ones v0.
  Vertex v[4] = {{p0.x, p0.y, c, u0, v1}, {p1.x, p1.y, c, u1, v1}, {p2.x, p2.y, c, u1, v0}, {p3.x, p3.y, c, u0, v0}};
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  device_.DrawTriangles(texture, v, 4, kIndices, 6);
  ++drawCalls_;
}

void DrawContext::Triangles(const Affine& localToWorld, const Texture* texture, const std::vector<Vec2>& positions,
                            const std::vector<Vec2>& uvs, const std::vector<int>& indices, Colorf color) {
  if (positions.empty() || indices.empty()) return;
  Affine m = canvasToScreen_ * localToWorld;
  color.a *= alpha_;
  if (color.a <= 0) return;
  Color c = color.ToColor();
  // vertices_ is a member so its capacity is reused between calls; its contents last until the
  // next one.
  vertices_.resize(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    Vec2 p = m.Apply(positions[i]);
    Vec2 t = i < uvs.size() ? uvs[i] : Vec2{};
    vertices_[i] = {p.x, p.y, c, t.x, t.y};
  }
  device_.DrawTriangles(texture, vertices_.data(), static_cast<int>(vertices_.size()), indices.data(),
                        static_cast<int>(indices.size()));
  ++drawCalls_;
}

}  // namespace engine
