// Buttons, toggles and sliders built from templates and driven through the real input path.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestDriver.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Toggle.h"

using engine::Colorf;
using engine::Node;
using engine::TestDriver;
using nlohmann::json;

namespace {

// A row of controls as a screen template would declare them.
const json kControls = json::parse(R"({
  "name": "Screen", "rect": {"anchor": "stretch"},
  "children": [
    {"name": "Play", "rect": {"pos": [0, 300], "size": [300, 100]},
     "components": [{"type": "Image", "color": "#3FD903"},
                    {"type": "Button", "pressedColor": "#808080", "grayWhenDisabled": true}],
     "children": [{"name": "Label", "rect": {"anchor": "stretch"},
                   "components": [{"type": "Text", "text": "Play", "color": "#FFFFFF"}]}]},
    {"name": "Sound", "rect": {"pos": [0, 100], "size": [120, 60]},
     "components": [{"type": "Image"},
                    {"type": "Toggle", "checkmark": "Sound/Check",
                     "onSprite": "Texture/leftFloatToggleBtnOn", "offSprite": "Texture/leftFloatToggleBtnOff"}],
     "children": [{"name": "Check", "rect": {"size": [40, 40]}, "components": [{"type": "Image"}]}]},
    {"name": "Volume", "rect": {"pos": [0, -100], "size": [400, 40]},
     "components": [{"type": "Image", "color": "#333333"}, {"type": "Slider", "value": 0.25, "fillRect": "Volume/Fill"}],
     "children": [{"name": "Fill", "rect": {"anchor": "stretch"},
                   "components": [{"type": "Image", "imageType": "filled", "color": "#FFC21A", "raycastTarget": false}]}]},
    {"name": "Panel", "rect": {"pos": [0, -300], "size": [300, 120]},
     "components": [{"type": "CanvasGroup"}],
     "children": [{"name": "Buy", "rect": {"anchor": "stretch"},
                   "components": [{"type": "Image"}, {"type": "Button"}]}]}
  ]
})");

// Each test boots its own copy of the template, so a disabled button or moved slider does not
// carry over to the next test.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TestDriver::Create();
    // The error can only be reported while the result is intact, so this check comes before the
    // driver is moved out of it.
    ASSERT_TRUE(made) << made.error().message;
    driver = std::move(made).value();
    auto booted = driver->Boot(kControls, "controls");
    ASSERT_TRUE(booted) << booted.error().message;
  }
  // Gives null both for a path that names no node and for a node without a T, so a null result
  // does not tell which. Paths here start at "Screen", while those inside the template, such as
  // "Sound/Check", start one level below it.
  template <typename T>
  T* Get(const char* path) {
    Node* n = driver->Find(path);
    return n ? n->GetComponent<T>() : nullptr;
  }

  std::unique_ptr<TestDriver> driver;
};

TEST_F(ControlsTest, ButtonClicksOnlyWhileInteractable) {
  auto* play = Get<engine::Button>("Screen/Play");
  ASSERT_TRUE(play);
  int clicks = 0;
  engine::Connection connection = play->onClick.Add([&] { ++clicks; });
  ASSERT_TRUE(driver->Tap("Screen/Play/Label"));
  EXPECT_EQ(clicks, 1) << "a tap on the label clicks its button";
  play->SetInteractable(false);
  // Tap succeeds even though the button is disabled: its result says that the tap was carried out,
  // not that a control reacted. Only the counter shows whether the click arrived.
  ASSERT_TRUE(driver->Tap("Screen/Play"));
  EXPECT_EQ(clicks, 1);
  // The button must be enabled again before the last tap of this test. Otherwise the count would
  // stay at 1 because of the disabled state, and the check on Disconnect would prove nothing.
  play->SetInteractable(true);
  // A transparency group that is not interactable silences the buttons inside it.
  auto* buy = Get<engine::Button>("Screen/Panel/Buy");
  int buys = 0;
  // The returned connection is dropped here, yet the callback still runs later, so a subscription
  // lasts without it. Keeping one, as above, is needed only to disconnect.
  buy->onClick.Add([&] { ++buys; });
  // The button's own flag is left alone, so the missing click can only come from the group around
  // it.
  Get<engine::CanvasGroup>("Screen/Panel")->SetInteractable(false);
  ASSERT_TRUE(driver->Tap("Screen/Panel/Buy"));
  EXPECT_EQ(buys, 0);
  Get<engine::CanvasGroup>("Screen/Panel")->SetInteractable(true);
  ASSERT_TRUE(driver->Tap("Screen/Panel/Buy"));
  EXPECT_EQ(buys, 1);
  connection.Disconnect();
  ASSERT_TRUE(driver->Tap("Screen/Play"));
  EXPECT_EQ(clicks, 1) << "a disconnected callback is not called";
}

TEST_F(ControlsTest, ButtonLooksPressedWhileHeldAndGreyWhenDisabled) {
  auto* play = Get<engine::Button>("Screen/Play");
  auto* image = Get<engine::Image>("Screen/Play");
  auto* label = Get<engine::Text>("Screen/Play/Label");
  // The template's pressedColor #808080 is 128 in each channel, about 0.502 as a float. It is
  // written as the same division because the tint is compared for equality.
  Colorf pressed{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
  // Press leaves the pointer down until Release, which gives the test time to look at the held
  // state.
  ASSERT_TRUE(driver->Press("Screen/Play"));
  EXPECT_TRUE(play->IsPressed());
  EXPECT_EQ(image->stateTint(), pressed);
  ASSERT_TRUE(driver->Release());
  EXPECT_FALSE(play->IsPressed());
  EXPECT_EQ(image->stateTint(), Colorf::White());
  EXPECT_EQ(image->color(), Colorf::FromColor({0x3F, 0xD9, 0x03, 255})) << "the look never touches the colour itself";

  // The template asks for this look with grayWhenDisabled. The label is a separate child node, so
  // the button has to pass the grey on to it.
  play->SetInteractable(false);
  EXPECT_TRUE(image->gray());
  EXPECT_TRUE(label->gray()) << "grey covers the whole button";
  play->SetInteractable(true);
  EXPECT_FALSE(image->gray());
  EXPECT_FALSE(label->gray());
}

TEST_F(ControlsTest, ToggleFlipsAndShowsItsState) {
  auto* sound = Get<engine::Toggle>("Screen/Sound");
  Node* check = driver->Find("Screen/Sound/Check");
  std::vector<bool> changes;
  sound->onValueChanged.Add([&](bool on) { changes.push_back(on); });
  // The template gives no starting state, so the toggle begins off, with its checkmark hidden and
  // the off sprite shown.
  EXPECT_FALSE(check->activeSelf());
  EXPECT_EQ(Get<engine::Image>("Screen/Sound")->spriteName(), "Texture/leftFloatToggleBtnOff");
  ASSERT_TRUE(driver->Tap("Screen/Sound"));
  EXPECT_TRUE(sound->isOn());
  EXPECT_TRUE(check->activeSelf());
  EXPECT_EQ(Get<engine::Image>("Screen/Sound")->spriteName(), "Texture/leftFloatToggleBtnOn");
  // The second tap turns the toggle off and records false. The silent set that follows really
  // changes the state back to on, so a third entry would appear if it notified.
  ASSERT_TRUE(driver->Tap("Screen/Sound"));
  sound->SetIsOnWithoutNotify(true);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(ControlsTest, SliderFollowsThePointerAndDrawsItsFill) {
  auto* volume = Get<engine::Slider>("Screen/Volume");
  auto* fill = Get<engine::Image>("Screen/Volume/Fill");
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f) << "the template's value is drawn from the start";
  std::vector<float> values;
  volume->onValueChanged.Add([&](float v) { values.push_back(v); });
  // The bar spans x -200..200: a press at the centre is 0.5, a drag to x = 100 is 0.75, and
  // past the end it stops at 1.
  ASSERT_TRUE(driver->Press("Screen/Volume"));
  EXPECT_FLOAT_EQ(volume->value(), 0.5f);
  ASSERT_TRUE(driver->Release());
  ASSERT_TRUE(driver->DragTo("Screen/Volume", {100, -100}, 4));
  // (100 + 200) / 400 is 0.75. The pointer gets there in steps, so a small tolerance is allowed.
  EXPECT_NEAR(volume->value(), 0.75f, 1e-4);
  EXPECT_NEAR(fill->fillAmount(), 0.75f, 1e-4);
  // By the same sum x = 600 would be 2, which has to be held to 1.
  ASSERT_TRUE(driver->DragTo("Screen/Volume", {600, -100}, 4));
  EXPECT_FLOAT_EQ(volume->value(), 1.0f);
  // Calling back() on an empty vector is undefined, so the test stops here if no change was
  // reported.
  ASSERT_FALSE(values.empty());
  EXPECT_FLOAT_EQ(values.back(), 1.0f);
  // A bar that is not interactable only shows its value.
  volume->SetInteractable(false);
  // This is the bar's left end, which would set 0 if the drag counted. A value still at 1 shows it
  // was ignored.
  ASSERT_TRUE(driver->DragTo("Screen/Volume", {-200, -100}, 4));
  EXPECT_FLOAT_EQ(volume->value(), 1.0f);
  // Being disabled blocks only the pointer: code can still set the value, and the fill follows.
  volume->SetValue(0.5f);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
}

}  // namespace
