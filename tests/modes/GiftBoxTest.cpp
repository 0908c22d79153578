/*
 * Checks how a gift box looks and moves for each status, using boxes built from a template on the
 * UI layer. The fixture instantiates the bar once per test, and the tests call Init on a box's
 * component, then read the pictures, marks, colours and rotation from the nodes below it. Time
 * passes only through RunFrames, so the wobble is measured by counting frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "modes/slot/GiftComponent.h"
#include "tests/support/CoreFixture.h"

using pellumo::GiftComponent;

namespace {

// The three gift boxes of the gift bar on the UI layer, without a server: what a status draws.
class GiftBoxTest : public coretest::CoreFixture {
 protected:
  // The bar hangs on Main's UI layer, so it can be made only after the base SetUp. If the template
  // fails, the assertion ends SetUp with bar_ still null and gtest skips the test body.
  void SetUp() override {
    layers_ = pellumo::GameApp::Layers::kModes;
    CoreFixture::SetUp();
    auto made = engine_->templates().Instantiate("Test/GiftBoxes", pellumo::Main::Instance()->UILayer());
    ASSERT_TRUE(made) << made.error().message;
    bar_ = made.value();
    RunFrames(1);
  }
  engine::Node* Part(int box, const char* part) { return bar_->Find("Gift" + std::to_string(box) + "/" + part); }
  GiftComponent* Gift(int box) { return bar_->Find("Gift" + std::to_string(box))->GetComponent<GiftComponent>(); }

  engine::Node* bar_ = nullptr;
};

TEST_F(GiftBoxTest, EachStatusDrawsItsPictureMarksLabelColourAndShake) {
  const engine::Colorf waiting{0x6F / 255.0f, 0xAD / 255.0f, 0xEC / 255.0f, 1};
  const engine::Colorf reached{0xFD / 255.0f, 0x5A / 255.0f, 0x44 / 255.0f, 1};
  struct Case {
    int box;
    int status;
    const char* picture;
    bool ready, done, shaking;
    engine::Colorf label;
  };
  // Each status goes to a different box, so the picture name proves both the box number and the
  // status. Only status 1 shakes.
  for (const Case& c : {Case{1, 0, "Texture/gift_1_normal", false, false, false, waiting},
                        Case{2, 1, "Texture/gift_2_open", true, false, true, reached},
                        Case{3, 2, "Texture/gift_3_open", true, true, false, reached}}) {
    SCOPED_TRACE(c.box);
    Gift(c.box)->Init(c.status);
    EXPECT_EQ(Part(c.box, "Box")->GetComponent<engine::Image>()->spriteName(), c.picture);
    EXPECT_EQ(Part(c.box, "ReadyMark")->activeSelf(), c.ready);
    EXPECT_EQ(Part(c.box, "DoneMark")->activeSelf(), c.done);
    EXPECT_EQ(Part(c.box, "Count")->GetComponent<engine::Text>()->color(), c.label);
    EXPECT_EQ(Gift(c.box)->IsShaking(), c.shaking);
  }
  // A ready box drawn again as open stops shaking; an unknown status only stops the shake.
  Gift(2)->Init(2);
  EXPECT_FALSE(Gift(2)->IsShaking());
  Gift(1)->Init(1);
  Gift(1)->Init(7);
  EXPECT_FALSE(Gift(1)->IsShaking());
  // The picture is still the one status 1 drew, since status 7 redraws nothing.
  EXPECT_EQ(Part(1, "Box")->GetComponent<engine::Image>()->spriteName(), "Texture/gift_1_open");
}

TEST_F(GiftBoxTest, AReadyBoxWobblesEveryTwoSecondsUntilItIsDisabled) {
  Gift(1)->Init(1);
  engine::Node* box = Part(1, "Box");
  // Count the frames in which the box is turned.
  auto turnedFrames = [&](float seconds) {
    int turned = 0;
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
      RunFrames(1);
      if (std::abs(box->localRotation()) > 0.5f) ++turned;
    }
    return turned;
  };
  // The four windows follow on from each other: 0 to 1.9 s, to 2.5 s, to 3.7 s and to 4.3 s. The
  // second and fourth therefore hold the 2 s and 4 s marks.
  EXPECT_EQ(turnedFrames(1.9f), 0) << "no wobble before the first 2 seconds";
  EXPECT_GT(turnedFrames(0.6f), 5) << "a wobble at 2 s";
  EXPECT_EQ(turnedFrames(1.2f), 0) << "still between wobbles";
  EXPECT_GT(turnedFrames(0.6f), 5) << "a wobble at 4 s";
  // Disabled, the box lets its timer go and stands straight.
  bar_->SetActive(false);
  RunFrames(1);
  EXPECT_FALSE(Gift(1)->IsShaking());
  // Exactly 0, not just below the 0.5 that the frame count tolerates.
  EXPECT_EQ(box->localRotation(), 0);
}

}  // namespace
