// Nine-slice images at fractional scales and positions: the nine pieces meet on whole pixels,
// so no seam of the background shows through a stretched button or frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RecordingDevice.h"
#include "engine/platform/Texture.h"
#include "engine/render/Image.h"
#include "engine/render/SceneRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestDriver.h"

namespace {

using engine::Node;
using engine::Vec2;

TEST(SlicedImage, PiecesMeetWithoutSeamsAtAnyScale) {
  auto made = engine::TestDriver::Create();
  ASSERT_TRUE(made) << made.error().message;
  auto driver = std::move(made).value();
  Node* root = driver->engine().scene().root();
  Node* bg = root->CreateChild("bg");
  bg->SetAnchors({0, 0}, {1, 1});
  bg->SetSizeDelta({0, 0});
  auto* black = bg->AddComponent<engine::Image>();
  black->SetSprite("Texture/white");
  black->SetColor({0, 0, 0, 1});
  // A parent with a fractional scale, as a screen body scaled to fit, holding the sliced image.
  Node* holder = root->CreateChild("holder");
  Node* panel = holder->CreateChild("panel");
  auto* image = panel->AddComponent<engine::Image>();
  image->SetSprite("Texture/white_round");  // white, 64 x 64, borders of 24
  image->SetType(engine::Image::Type::kSliced);

  struct Case {
    float scale;
    Vec2 pos, size;
  } cases[] = {
      {0.9f, {0.3f, 0.7f}, {300, 104}},
      {0.87f, {13.37f, -5.55f}, {301, 97}},
      {1.13f, {-40.25f, 20.5f}, {257.3f, 88.6f}},
      {0.61f, {7.77f, 3.33f}, {211, 150}},
  };
  for (const Case& c : cases) {
    holder->SetLocalScale({c.scale, c.scale});
    panel->SetAnchoredPosition(c.pos);
    panel->SetSizeDelta(c.size);
    auto shot = driver->engine().Screenshot();
    ASSERT_TRUE(shot) << shot.error().message;
    const engine::Bitmap& b = shot.value();
    // The panel's box on the 750 x 1334 output (canvas y up, centre at the middle).
    float w = c.size.x * c.scale, h = c.size.y * c.scale;
    float cx = 375 + c.pos.x * c.scale, cy = 667 - c.pos.y * c.scale;
    // Inside the rounded corners, every pixel is the picture's white: a dark one is a seam.
    int inset = static_cast<int>(std::ceil(24 * c.scale)) + 1;
    int x0 = static_cast<int>(std::ceil(cx - w / 2)), x1 = static_cast<int>(std::floor(cx + w / 2)) - 1;
    int y0 = static_cast<int>(std::ceil(cy - h / 2)), y1 = static_cast<int>(std::floor(cy + h / 2)) - 1;
    int dark = 0;
    std::string first;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        bool inCorner = (x < x0 + inset || x > x1 - inset) && (y < y0 + inset || y > y1 - inset);
        if (inCorner) continue;
        if (b.At(x, y).r < 235) {
          if (dark++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
    }
    EXPECT_EQ(dark, 0) << "scale " << c.scale << ": first dark pixel at " << first;
  }
}

TEST(SlicedImage, PieceEdgesLandOnWholePixelsInAnyWindow) {
  // What a GPU window needs: edges on whole pixels, or neighbouring pieces blend a faint line.
  engine::Scene scene{{750, 1334}};
  engine::Resources resources{{}};
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->texture = std::make_shared<engine::Texture>(220, 104);
  sprite->rect = {0, 0, 220, 104};
  sprite->borderLeft = sprite->borderRight = 46;
  sprite->borderBottom = 50;
  sprite->borderTop = 44;
  Node* holder = scene.root()->CreateChild("holder");
  holder->SetLocalScale({0.9f, 0.9f});
  Node* button = holder->CreateChild("button");
  button->SetAnchoredPosition({12.3f, -40.7f});
  button->SetSizeDelta({270, 110});
  auto* image = button->AddComponent<engine::Image>();
  image->SetSprite(sprite);
  image->SetType(engine::Image::Type::kSliced);
  struct Window {
    int width, height;
  } windows[] = {{750, 1334}, {900, 1400}, {480, 853}, {1080, 1920}};
  for (const Window& w : windows) {
    enginetest::RecordingDevice device{w.width, w.height};
    engine::SceneRenderer renderer;
    renderer.Render(scene, device, resources, engine::SceneRenderer::LetterboxTransform(scene.canvasSize(), w.width, w.height));
    ASSERT_EQ(device.draws.size(), 9u) << w.width << " x " << w.height;
    float area = 0, minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& d : device.draws) {
      for (const engine::Vertex& v : d.vertices) {
        EXPECT_FLOAT_EQ(v.x, std::round(v.x)) << w.width << " x " << w.height;
        EXPECT_FLOAT_EQ(v.y, std::round(v.y)) << w.width << " x " << w.height;
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x), minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
      }
      area += (d.vertices[1].x - d.vertices[0].x) * (d.vertices[0].y - d.vertices[3].y);
    }
    EXPECT_FLOAT_EQ(area, (maxX - minX) * (maxY - minY)) << "the pieces tile the box: no gap, no overlap";
  }
}

}  // namespace
