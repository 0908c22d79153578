// Recorded plays: what a step list may say (refused with the step named when it says anything
// else), and that playing one goes through the real input path: taps, typing, a finger held
// down while another taps, shakes and waits.

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopStandIns.h"
#include "engine/scene/Node.h"
#include "engine/testing/RecordedSteps.h"
#include "engine/testing/TestDriver.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Slider.h"

namespace {

using engine::RecordedSteps;
using nlohmann::json;

// The two buttons are 160 wide with centres 400 apart, so a finger on one cannot touch the other.
// Fill covers the whole slider but is no raycast target, which leaves the slider's own image to
// take the finger.
const json kScreen = json::parse(R"({
  "name": "Board", "rect": {"anchor": "stretch"},
  "children": [
    {"name": "Left", "rect": {"pos": [-200, 0], "size": [160, 120]}, "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Right", "rect": {"pos": [200, 0], "size": [160, 120]}, "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Volume", "rect": {"pos": [0, 250], "size": [400, 40]},
     "components": [{"type": "Image"}, {"type": "Slider", "value": 0.25, "fillRect": "Volume/Fill"}],
     "children": [{"name": "Fill", "rect": {"anchor": "stretch"}, "components": [{"type": "Image", "raycastTarget": false}]}]},
    {"name": "Field", "rect": {"pos": [0, -300], "size": [400, 80]},
     "components": [{"type": "Image"}, {"type": "InputField"}],
     "children": [{"name": "Text", "rect": {"anchor": "stretch"}, "components": [{"type": "Text"}]}]}
  ]
})");

// Each case pairs one malformed list with a fragment its error must contain, so the wording around
// the fragment can change freely. The label given to Parse must appear in the message too, since
// it tells the reader which list was refused.
TEST(RecordedStepsParse, RefusesWhatIsNoStepNamingIt) {
  const struct {
    const char* steps;
    const char* mustMention;
  } cases[] = {
      {R"({"tap": "a"})", "a list of steps"},
      {R"([{"tap": "a"}, 5])", "step 2: expected an object"},
      {R"([{"tapp": "a"}])", "names no action"},
      {R"([{"tap": "a", "drag": "b", "to": [0, 0]}])", "two actions"},
      {R"([{"tap": ""}])", "needs a node path"},
      {R"([{"tap": "a", "seconds": 1}])", "\"tap\" takes no field \"seconds\""},
      {R"([{"drag": "a"}])", "\"to\": [x, y]"},
      {R"([{"drag": "a", "to": [1]}])", "\"to\": [x, y]"},
      {R"([{"drag": "a", "to": [1, 2], "steps": 0}])", "steps must be 1 or more"},
      {R"([{"swipe": "a", "to": [1, 2]}])", "\"swipe\" takes no field \"to\""},
      {R"([{"swipe": "a"}])", "\"by\": [dx, dy]"},
      {R"([{"type": "a"}])", "\"text\""},
      {R"([{"pinch": "a", "from": 100}])", "\"from\" and \"to\""},
      {R"([{"shake": 0}])", "count of 1 or more"},
      {R"([{"press": "a"}])", "\"seconds\""},
      {R"([{"wait": -1}])", "seconds"},
      {R"([{"lift": false}])", "{\"lift\": true}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    auto parsed = RecordedSteps::Parse(json::parse(c.steps), "level.play.json solution");
    // Being an ASSERT, this ends the whole test at the first list wrongly accepted, because there
    // would be no error to read below. The trace shows which list it was.
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().message.find("level.play.json solution"), std::string::npos) << parsed.error().message;
    EXPECT_NE(parsed.error().message.find(c.mustMention), std::string::npos) << parsed.error().message;
  }
  // Uses each of the ten actions once, so a new rule that wrongly refuses one of them shows up
  // here.
  auto good = RecordedSteps::Parse(
      json::parse(R"([{"tap": "a"}, {"drag": "b", "to": [1, 2], "steps": 4}, {"type": "c", "text": "11"},
                      {"pinch": "d", "from": 100, "to": 300}, {"shake": 2}, {"hold": "e"}, {"lift": true},
                      {"press": "f", "seconds": 3.5}, {"wait": 0.5}, {"swipe": "g", "by": [300, 0]}])"),
      "all");
  ASSERT_TRUE(good) << good.error().message;
  ASSERT_EQ(good.value().steps().size(), 10u);
  // Indexes count from 0: entry 1 is the drag with its explicit 4 steps, entry 3 the pinch that
  // gives none and gets 20, and entry 4 the shake, whose number is stored as count.
  EXPECT_EQ(good.value().steps()[1].steps, 4);
  EXPECT_EQ(good.value().steps()[3].steps, 20) << "a pinch's default";
  EXPECT_EQ(good.value().steps()[4].count, 2);
}

// One long play covers the successful steps, with its effects read from the widgets and the clock
// afterwards. Two short plays on the same booted screen then cover a finger left down at the end
// and a step whose node does not exist.
TEST(RecordedStepsPlay, PlaysThroughTheInputPathAndNamesAStepThatCannotBeMade) {
  auto made = engine::TestDriver::Create();
  ASSERT_TRUE(made) << made.error().message;
  auto driver = std::move(made).value();
  ASSERT_TRUE(driver->Boot(kScreen, "board"));
  auto* left = driver->Find("Board/Left")->GetComponent<engine::Button>();
  auto* right = driver->Find("Board/Right")->GetComponent<engine::Button>();
  int rightClicks = 0;
  bool leftHeldWhileRightClicked = false;
  // The left button's state has to be read inside the click: by the time Play returns, the lift
  // step has released it and the overlap could no longer be seen.
  engine::Connection clicked = right->onClick.Add([&] {
    ++rightClicks;
    leftHeldWhileRightClicked = left->IsPressed();
  });
  float shaken = 0;
  auto steps = RecordedSteps::Parse(json::parse(R"([
      {"hold": "Left"}, {"tap": "Right"}, {"lift": true},
      {"type": "Field", "text": "11"}, {"swipe": "Volume", "by": [100, 0]}, {"shake": 1}, {"wait": 2}])"), "play");
  ASSERT_TRUE(steps) << steps.error().message;
  // Taken before the play so that the final wait of 2 seconds can be measured as a difference on
  // the unscaled clock.
  const double before = driver->engine().time().unscaledTime;
  // A shake is over before Play returns, as a wait follows it, so the largest y acceleration is
  // collected frame by frame. The callback is removed right after the play, which keeps the later
  // plays from changing the result.
  const auto watching = driver->engine().loop().Add(engine::FrameStage::kUpdate, [&] {
    shaken = std::max(shaken, driver->engine().input().acceleration().y);
  });
  // Step paths are relative to the root given here: "Left" in a step means Board/Left.
  auto played = steps.value().Play(*driver, "Board");
  driver->engine().loop().Remove(watching);
  ASSERT_TRUE(played) << played.error().message;
  EXPECT_EQ(rightClicks, 1);
  EXPECT_TRUE(leftHeldWhileRightClicked) << "the held finger stays down while the other one taps";
  EXPECT_FALSE(left->IsPressed()) << "and comes up when lifted";
  EXPECT_EQ(driver->Find("Board/Field")->GetComponent<engine::InputField>()->text(), "11");
  // The finger lands on the slider's centre, which already moves the value from 0.25 to 0.5, and
  // then travels 100 of the 400 units: 0.5 + 0.25 = 0.75. The starting value therefore plays no
  // part in the result.
  EXPECT_NEAR(driver->Find("Board/Volume")->GetComponent<engine::Slider>()->value(), 0.75f, 0.02f) << "swiped a quarter along";
  EXPECT_EQ(driver->Find("Board/Volume")->anchoredPosition().x, 0) << "a swipe moves the finger, not the node";
  EXPECT_GT(shaken, 1.0f);
  EXPECT_GE(driver->engine().time().unscaledTime - before, 2.0);

  // A finger still held at the end comes up; a step that cannot be made is named.
  auto held = RecordedSteps::Parse(json::parse(R"([{"hold": "Left"}])"), "held");
  // The list has no lift, so the release checked below has to come from Play itself when the list
  // runs out.
  ASSERT_TRUE(held.value().Play(*driver, "Board"));
  EXPECT_FALSE(left->IsPressed());
  // Both steps are well formed, so Parse accepts them; whether a node exists is found out only
  // while playing. The first tap succeeds, and the error counts steps from 1 and gives the full
  // path it looked for.
  auto missing = RecordedSteps::Parse(json::parse(R"([{"tap": "Left"}, {"tap": "Nowhere"}])"), "wrong try");
  auto failed = missing.value().Play(*driver, "Board");
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().message.find("wrong try step 2"), std::string::npos) << failed.error().message;
  EXPECT_NE(failed.error().message.find("Board/Nowhere"), std::string::npos) << failed.error().message;
}

}  // namespace
