/*
 * Tests the pointer events of a UIEventListener on a single booted pad: down, up, click, and a
 * press report sent on each frame. The fixture subscribes to all four and logs them, names in
 * events_ and press reports in presses_. The tests then press, hold and release through TestDriver
 * and compare the logs, so the exact number of frames run matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CoreFixture.h"
#include "core/widgets/UIEventListener.h"
#include "engine/testing/TestDriver.h"

namespace {

class UIEventListenerTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    driver_ = std::make_unique<engine::TestDriver>(*engine_);
    auto booted = driver_->Boot(
        {{"name", "Pad"},
         {"rect", {{"size", {300, 300}}}},
         {"components", {{{"type", "Image"}, {"sprite", "Texture/white"}}, {{"type", "UIEventListener"}}}}},
        "pad");
    ASSERT_TRUE(booted) << booted.error().message;
    pad_ = booted.value();
    listener_ = pad_->GetComponent<pellumo::UIEventListener>();
    ASSERT_NE(listener_, nullptr);
    listener_->OnMouseDown.Add([this](engine::Node* obj) { Log("down", obj); });
    listener_->OnMouseUp.Add([this](engine::Node* obj) { Log("up", obj); });
    listener_->OnClick.Add([this](engine::Node* obj) { Log("click", obj); });
    listener_->OnPress.Add([this](engine::Node* obj, bool isPress) {
      EXPECT_EQ(obj, pad_);
      presses_.push_back(isPress);
    });
  }
  void TearDown() override {
    driver_.reset();
    CoreFixture::TearDown();
  }
  void Log(const char* what, engine::Node* obj) {
    EXPECT_EQ(obj, pad_) << what << " passes the listener's own object";
    events_.push_back(what);
  }

  std::unique_ptr<engine::TestDriver> driver_;
  engine::Node* pad_ = nullptr;
  pellumo::UIEventListener* listener_ = nullptr;
  std::vector<std::string> events_;
  std::vector<bool> presses_;  // one per frame since the listener was subscribed
};

TEST_F(UIEventListenerTest, AHeldPressTurnsIntoALongPressAfterAFifthOfASecondUntilRelease) {
  RunFrames(3);
  EXPECT_EQ(presses_, std::vector<bool>(3, false)) << "OnPress reports every frame, also while up";
  presses_.clear();

  ASSERT_TRUE(driver_->Press("Pad"));  // down, then one frame
  // Press() has already run one frame, so one is taken off here: 1 + 17 gives the 18 reports
  // expected below.
  RunSeconds(0.3f - 1.0f / 60.0f);
  ASSERT_EQ(presses_.size(), 18u) << "0.3 s at 60 frames a second";
  for (size_t frame = 1; frame <= presses_.size(); ++frame) {
    const float held = static_cast<float>(frame) / 60.0f;
    // The 0.2 s threshold falls on frame 12, where rounding in the summed frame times could tip
    // the result either way. Frames up to 11 (0.183 s) must be false and frames from 13 (0.217 s)
    // true; frame 12 is left open.
    if (held < 0.19f) {
      EXPECT_FALSE(presses_[frame - 1]) << "held " << held << " s";
    } else if (held > 0.21f) {
      EXPECT_TRUE(presses_[frame - 1]) << "held " << held << " s";
    }
  }
  EXPECT_TRUE(listener_->isMouseDown);
  EXPECT_NEAR(listener_->deltaTime, 0.3f, 1e-4);

  presses_.clear();
  ASSERT_TRUE(driver_->Release());
  RunFrames(1);
  // Two reports, because Release() runs a frame of its own before the one requested here.
  EXPECT_EQ(presses_, (std::vector<bool>{false, false})) << "released: no long press any more";
  EXPECT_FALSE(listener_->isMouseDown);
  EXPECT_EQ(listener_->deltaTime, 0);
  // A long press does not suppress the click that follows the release.
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(UIEventListenerTest, AShortTapClicksWithoutEverReportingALongPress) {
  ASSERT_TRUE(driver_->Tap("Pad"));
  ASSERT_TRUE(driver_->Tap("Pad"));
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "up", "click", "down", "up", "click"}));
  // presses_ was not cleared, so this covers both taps and the frames around them.
  for (bool p : presses_) EXPECT_FALSE(p);
}

}  // namespace
