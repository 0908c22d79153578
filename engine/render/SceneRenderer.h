#pragma once

#include <optional>
#include <vector>

#include "engine/base/Math.h"
#include "engine/platform/RenderDevice.h"

namespace engine {

class Node;
class Scene;
class Resources;

// Draws a scene: nodes depth first, parent before children, siblings in order, so later
// siblings appear on top. Transparency groups multiply opacity down the tree; rectangle masks
// clip their children.
class SceneRenderer {
 public:
  struct Stats {
    int nodesVisited = 0;
    int drawCalls = 0;
  };

  // The transform from canvas units (origin at the centre, y up) to output pixels that fits the
  // whole canvas into the output, centred, with bars on the two spare sides.
  static Affine LetterboxTransform(Vec2 canvasSize, int outputWidth, int outputHeight);

  Stats Render(Scene& scene, RenderDevice& device, Resources& resources, const Affine& canvasToScreen,
               Color clear = {0, 0, 0, 255});

 private:
  struct Clip {
    float x0, y0, x1, y1;
  };
  void Visit(Node& node, const Affine& parentWorld, class DrawContext& context, float alpha, const Clip* clip,
             Stats& stats);

  RenderDevice* device_ = nullptr;
};

}  // namespace engine
