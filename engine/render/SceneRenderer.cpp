/*
 * Draws a scene tree as one frame on a render device. Render opens the frame, clips to the canvas
 * area and hands the root to Visit, which recurses through the children and passes the world
 * transform, opacity and clip down as arguments. The device's clip and the context's alpha are
 * shared by the whole walk, so a node that narrows the clip restores its caller's once its
 * children are done. Node counts come from Visit, draw calls from the context.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/CanvasGroup.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Graphic.h"
#include "engine/render/RectMask.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

Affine SceneRenderer::LetterboxTransform(Vec2 canvasSize, int outputWidth, int outputHeight) {
  // The smaller ratio lets both sides fit: a 1000x500 canvas in a 1000x1000 output gets scale 1
  // and covers output rows 250 to 750.
  float scale = std::min(outputWidth / canvasSize.x, outputHeight / canvasSize.y);
  // Canvas (0,0) is its centre; output y grows downwards.
  return {scale, 0, 0, -scale, outputWidth / 2.0f, outputHeight / 2.0f};
}

SceneRenderer::Stats SceneRenderer::Render(Scene& scene, RenderDevice& device, Resources& resources,
                                           const Affine& canvasToScreen, Color clear) {
  device_ = &device;
  Stats stats;
  device.BeginFrame(clear);
  DrawContext context(device, resources, canvasToScreen);
  // The canvas area itself bounds everything (the letterbox bars stay clear).
  Vec2 half = scene.canvasSize() / 2;
  Vec2 a = canvasToScreen.Apply({-half.x, -half.y}), b = canvasToScreen.Apply({half.x, half.y});
  // The transform may flip y, which puts the canvas's lower corner at the larger screen y, so the
  // corners are sorted here.
  Clip canvasClip{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  PixelRect pr{static_cast<int>(std::floor(canvasClip.x0)), static_cast<int>(std::floor(canvasClip.y0)),
               static_cast<int>(std::ceil(canvasClip.x1 - canvasClip.x0)),
               static_cast<int>(std::ceil(canvasClip.y1 - canvasClip.y0))};
  device.SetClip(&pr);
  Visit(*scene.root(), Affine{}, context, 1.0f, &canvasClip, stats);
  device.SetClip(nullptr);
  device.EndFrame();
  stats.drawCalls = context.drawCalls();
  return stats;
}

void SceneRenderer::Visit(Node& node, const Affine& parentWorld, DrawContext& context, float alpha, const Clip* clip,
                          Stats& stats) {
  if (!node.activeInHierarchy()) return;
  ++stats.nodesVisited;
  Affine world = parentWorld * node.LocalToParent();
  if (auto* group = node.GetComponent<CanvasGroup>(); group && group->enabled()) {
    // A group of 0.5 under a parent opacity of 0.5 gives 0.25, or 0.5 when it ignores parent
    // groups.
    alpha = group->ignoreParentGroups() ? group->alpha() : alpha * group->alpha();
  }
  // Ends the whole subtree, though the node itself is already counted in nodesVisited.
  if (alpha <= 0.0f) return;
  context.SetAlpha(alpha);
  // The node's own graphics draw before its mask is applied, so they are bound only by the
  // inherited clip.
  for (auto& c : node.components()) {
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsActiveAndEnabled()) g->Draw(context, world);
  }
  if (node.childCount() == 0) return;

  Clip childClip;
  const Clip* useClip = clip;
  if (auto* mask = node.GetComponent<RectMask>(); mask && mask->enabled()) {
    Rect r = node.rect();
    Affine m = context.canvasToScreen() * world;
    Vec2 corners[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
                       m.Apply({r.x + r.width, r.y + r.height})};
    childClip = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (auto& p : corners) {
      childClip.x0 = std::min(childClip.x0, p.x);
      childClip.y0 = std::min(childClip.y0, p.y);
      childClip.x1 = std::max(childClip.x1, p.x);
      childClip.y1 = std::max(childClip.y1, p.y);
    }
    // Intersecting with the inherited clip means a nested mask can only narrow it: 50..150 inside
    // 0..100 leaves 50..100.
    if (clip) {
      childClip.x0 = std::max(childClip.x0, clip->x0);
      childClip.y0 = std::max(childClip.y0, clip->y0);
      childClip.x1 = std::min(childClip.x1, clip->x1);
      childClip.y1 = std::min(childClip.y1, clip->y1);
    }
    // Returning here needs no restore, because the device's clip has not been touched yet.
    if (childClip.x1 <= childClip.x0 || childClip.y1 <= childClip.y0) return;  // nothing visible
    useClip = &childClip;
    PixelRect pr{static_cast<int>(std::lround(childClip.x0)), static_cast<int>(std::lround(childClip.y0)),
                 static_cast<int>(std::lround(childClip.x1 - childClip.x0)),
                 static_cast<int>(std::lround(childClip.y1 - childClip.y0))};
    context.device().SetClip(&pr);
  }
  for (size_t i = 0; i < node.childCount(); ++i) Visit(*node.child(i), world, context, alpha, useClip, stats);
  // The pointers differ only if this node set a clip of its own. Without the restore, its later
  // siblings would be cut to this mask.
  if (useClip != clip) {
    if (clip) {
      PixelRect pr{static_cast<int>(std::lround(clip->x0)), static_cast<int>(std::lround(clip->y0)),
                   static_cast<int>(std::lround(clip->x1 - clip->x0)), static_cast<int>(std::lround(clip->y1 - clip->y0))};
      context.device().SetClip(&pr);
    } else {
      context.device().SetClip(nullptr);
    }
  }
  // Children leave their own alpha in the context, so this node's value is put back.
  context.SetAlpha(alpha);
}

}  // namespace engine
