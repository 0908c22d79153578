// Raw images with a writable texture: pixels copied from a picture, changed, mapped from the
// pointer, and shown again after a change.
#include <gtest/gtest.h>

#include "engine/render/RawImage.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestDriver.h"

using engine::Color;
using engine::Node;
using engine::RawImage;

namespace {

// Each test gets a new headless driver and one 200 x 100 node at the canvas centre carrying the
// raw image. A failed Create ends SetUp early through ASSERT, and gtest then skips the test body,
// so image is not used while null.
class RawImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = engine::TestDriver::Create();
    ASSERT_TRUE(made) << made.error().message;
    driver = std::move(made).value();
    Node* n = driver->engine().scene().root()->CreateChild("dirt");
    n->SetSizeDelta({200, 100});
    image = n->AddComponent<RawImage>();
  }
  // Takes a new screenshot on each call, so a check after a pixel change sees a new draw. A failed
  // screenshot is reported without ending the test, and a default colour is returned.
  Color ScreenAt(int x, int y) {
    auto shot = driver->engine().Screenshot();
    EXPECT_TRUE(shot) << shot.error().message;
    return shot ? shot.value().At(x, y) : Color{};
  }

  std::unique_ptr<engine::TestDriver> driver;
  RawImage* image = nullptr;
};

TEST_F(RawImageTest, WritableCopyOfAPictureShowsItsChanges) {
  image->SetTexture("Texture/white");
  engine::WritableTexture& pixels = image->MakeWritable();
  ASSERT_GT(pixels.width(), 0);
  EXPECT_EQ(pixels.GetPixel(0, 0), (Color{255, 255, 255, 255})) << "copied from the picture";
  EXPECT_EQ(pixels.GetPixel(-1, 0), (Color{0, 0, 0, 0})) << "outside reads as clear";
  // The canvas centre is pixel (375, 667) of the 750 x 1334 headless output.
  EXPECT_EQ(ScreenAt(375, 667), (Color{255, 255, 255, 255}));
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x) pixels.SetPixel(x, y, {255, 0, 0, 255});
  EXPECT_EQ(ScreenAt(375, 667), (Color{255, 0, 0, 255})) << "changed pixels show at the next draw";
  // The ScreenAt call above has already drawn the red pixels, so the count is taken after their
  // upload. The Render below follows no SetPixel and must leave it as it is.
  int uploads = pixels.uploadCount();
  driver->engine().Render();
  EXPECT_EQ(pixels.uploadCount(), uploads) << "unchanged pixels are not sent again";
}

TEST_F(RawImageTest, CanvasPointsMapToTexturePixels) {
  engine::WritableTexture& pixels = image->MakeWritable({20, 10});
  EXPECT_EQ(pixels.width(), 20);
  EXPECT_EQ(pixels.GetPixel(5, 5).a, 0) << "a blank writable texture starts clear";
  struct Case {
    engine::Vec2 point;
    bool inside;
    int x, y;
  };
  // The image spans x -100..100, y -50..50: 10 canvas units per pixel, rows from the top.
  const Case cases[] = {
      {{-99, 49}, true, 0, 0}, {{99, -49}, true, 19, 9}, {{5, 5}, true, 10, 4}, {{-101, 0}, false, 0, 0}, {{0, 51}, false, 0, 0},
  };
  // For {5, 5}, x is (5 + 100) / 10 = 10.5, so column 10, and y counts down from the top edge, (50
  // - 5) / 10 = 4.5, so row 4. Points outside are checked only for the false result.
  for (const Case& c : cases) {
    int x = -1, y = -1;
    EXPECT_EQ(image->CanvasToPixel(c.point, x, y), c.inside) << c.point.x << ", " << c.point.y;
    if (c.inside) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
  }
  image->node()->SetLocalRotation(90);  // now 100 wide and 200 tall
  int x = -1, y = -1;
  // The turn points the image's own x axis up, so the point lies at 95 along it: (95 + 100) / 10 =
  // 19.5, column 19. The row goes unchecked because the point sits exactly on the line between
  // rows 4 and 5.
  EXPECT_TRUE(image->CanvasToPixel({0, 95}, x, y));
  EXPECT_EQ(x, 19) << "the picture's right edge is at the top after a quarter turn";
}

}  // namespace
