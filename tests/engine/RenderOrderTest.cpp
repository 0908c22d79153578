/*
 * Builds small scenes, draws them with the scene renderer into a device that only records, and
 * checks the recorded draws for order, alpha and clip. Boxes carry an id in their red channel,
 * which is how a draw is traced back to its node. The recording is cleared when a frame begins, so
 * a test can change the scene, render again and see only the new frame. The last test needs no
 * scene and checks the canvas-to-window transform by itself.
 */
#include <gtest/gtest.h>

#include "RecordingDevice.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/RectMask.h"
#include "engine/render/SceneRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using engine::CanvasGroup;
using engine::Colorf;
using engine::Image;
using engine::Node;
using engine::Scene;

namespace {

// Flat images identified by their red channel: 10, 20, 30...
Node* Box(Node* parent, const char* name, int id) {
  Node* n = parent->CreateChild(name);
  n->SetSizeDelta({100, 100});
  // The id is divided by 255 so that it comes back as the same number in the 8-bit vertex colour.
  // Ids must therefore lie in 0..255 and differ within a test.
  n->AddComponent<Image>()->SetColor({id / 255.0f, 0, 0, 1});
  return n;
}

// Lists the red channel of each draw's first vertex in drawing order. It relies on a flat image
// being one draw call; an image split over several would show its id more than once.
std::vector<int> DrawnIds(enginetest::RecordingDevice& device) {
  std::vector<int> ids;
  for (auto& d : device.draws) ids.push_back(d.color.r);
  return ids;
}

// Canvas and device have the same size, so the letterbox scale is 1 and a canvas unit is one
// pixel. Each Render uses a new renderer, so changes between two frames come from the scene alone.
struct Fixture {
  Scene scene{{750, 1334}};
  engine::Resources resources{{}};
  enginetest::RecordingDevice device{750, 1334};
  void Render() {
    engine::SceneRenderer renderer;
    renderer.Render(scene, device, resources, engine::SceneRenderer::LetterboxTransform(scene.canvasSize(), 750, 1334));
  }
};

TEST(RenderOrder, ParentsBeforeChildrenAndSiblingsInOrder) {
  Fixture f;
  Node* a = Box(f.scene.root(), "a", 10);
  Box(a, "a1", 11);
  Box(a, "a2", 12);
  Node* b = Box(f.scene.root(), "b", 20);
  f.Render();
  // Depth first: a is followed by its whole subtree before its sibling b. Moving a to the end
  // below therefore moves 11 and 12 with it.
  EXPECT_EQ(DrawnIds(f.device), (std::vector<int>{10, 11, 12, 20}));
  a->SetAsLastSibling();  // now drawn on top of b
  f.Render();
  EXPECT_EQ(DrawnIds(f.device), (std::vector<int>{20, 10, 11, 12}));
  // Two ways of hiding: deactivating b removes 20, while disabling only the image of a1 removes 11
  // and leaves its sibling 12 in place.
  b->SetActive(false);
  a->child(0)->GetComponent<Image>()->SetEnabled(false);
  f.Render();
  EXPECT_EQ(DrawnIds(f.device), (std::vector<int>{10, 12})) << "inactive nodes and disabled graphics draw nothing";
}

TEST(RenderOrder, TransparencyGroupsMultiplyDownTheTree) {
  Fixture f;
  Node* outer = Box(f.scene.root(), "outer", 10);
  outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  Node* inner = Box(outer, "inner", 11);
  inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  inner->GetComponent<Image>()->SetColor({11 / 255.0f, 0, 0, 0.8f});
  Box(f.scene.root(), "after", 20);
  f.Render();
  ASSERT_EQ(f.device.draws.size(), 3u);
  // Alpha ends up in 8 bits: 0.5 * 255 = 127.5 is rounded to 128, and the inner box's 0.2 * 255
  // gives 51.
  EXPECT_EQ(f.device.draws[0].color.a, 128);          // 0.5
  EXPECT_EQ(f.device.draws[1].color.a, 51);           // 0.8 * 0.5 * 0.5
  EXPECT_EQ(f.device.draws[2].color.a, 255) << "a sibling after the group is not affected";
  // Only the outer group is set to 0. The inner one keeps its 0.5 and still goes, because the
  // whole subtree is skipped.
  outer->GetComponent<CanvasGroup>()->SetAlpha(0);
  f.Render();
  EXPECT_EQ(DrawnIds(f.device), (std::vector<int>{20})) << "a fully transparent group is skipped";
}

TEST(RenderOrder, RectMaskClipsChildrenNotItself) {
  Fixture f;
  Node* window = Box(f.scene.root(), "window", 10);
  window->SetSizeDelta({200, 100});
  window->SetAnchoredPosition({0, 0});
  window->AddComponent<engine::RectMask>();
  Box(window, "inside", 11);
  Box(f.scene.root(), "outside", 20);
  f.Render();
  ASSERT_EQ(f.device.draws.size(), 3u);
  // The canvas is 750 x 1334 pixels; the window spans x 275..475, y 617..717.
  const auto& self = f.device.draws[0];
  const auto& child = f.device.draws[1];
  const auto& after = f.device.draws[2];
  EXPECT_EQ(self.clip, (engine::PixelRect{0, 0, 750, 1334})) << "the mask's own image is clipped only to the canvas";
  // The rectangle is x, y, width, height: 375 - 100 = 275 and 667 - 50 = 617. It is the window's
  // own rectangle, not that of the narrower child.
  EXPECT_EQ(child.clip, (engine::PixelRect{275, 617, 200, 100}));
  EXPECT_EQ(after.clip, (engine::PixelRect{0, 0, 750, 1334})) << "the clip is restored after the masked subtree";
}

TEST(RenderOrder, LetterboxFitsTheCanvasAndCentresIt) {
  // A landscape window: the portrait canvas is scaled to the height and centred horizontally.
  auto m = engine::SceneRenderer::LetterboxTransform({750, 1334}, 1600, 667);
  // The scale is the smaller of 1600 / 750 and 667 / 1334, so 0.5. The canvas becomes 375 wide,
  // 187.5 to either side of the window's middle at 800. Canvas y points up and pixel y down, so
  // the top edge, 667, maps to 0.
  engine::Vec2 topLeft = m.Apply({-375, 667}), bottomRight = m.Apply({375, -667});
  EXPECT_NEAR(topLeft.x, 800 - 187.5, 1e-3);
  EXPECT_NEAR(topLeft.y, 0, 1e-3);
  EXPECT_NEAR(bottomRight.x, 800 + 187.5, 1e-3);
  EXPECT_NEAR(bottomRight.y, 667, 1e-3);
}

}  // namespace
