// Scroll views dragged through the real input path: position, edges, inertia, wheel, children.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/input/EventSystem.h"
#include "engine/render/RectMask.h"
#include "engine/scene/Node.h"
#include "engine/testing/TestDriver.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollView.h"

using engine::ScrollView;
using engine::TestDriver;
using engine::Vec2;
using nlohmann::json;

namespace {

// A 400 x 400 viewport at the canvas centre over a 400 x 1200 column whose top starts at the
// viewport's top (so 800 units are hidden below), with a button near its top.
json ListTemplate(const char* movement, bool inertia) {
  json t = json::parse(R"({
    "name": "List", "rect": {"size": [400, 400]},
    "components": [{"type": "Image", "color": "#FFFFFF"}, {"type": "ScrollView", "content": "Content", "horizontal": false}],
    "children": [
      {"name": "Content", "rect": {"anchor": "top", "pivot": [0.5, 1], "size": [400, 1200]},
       "children": [{"name": "Item", "rect": {"anchor": "top", "pivot": [0.5, 1], "pos": [0, -20], "size": [300, 100]},
                     "components": [{"type": "Image", "color": "#3FD903"}, {"type": "Button"}]}]}
    ]
  })");
  // Index 1 is the ScrollView entry of the components array above; it shifts if a component is put
  // before it.
  t["components"][1]["movementType"] = movement;
  t["components"][1]["inertia"] = inertia;
  return t;
}

// scroll points into the tree owned by driver, so it is stale as soon as the driver is reset and
// Boot has to look it up again.
class ScrollViewTest : public ::testing::Test {
 protected:
  // May be called again within a test to switch the movement type: it drops the old reports and
  // the old engine first, then builds the list and subscribes to the new view's changes.
  void Boot(const char* movement = "elastic", bool inertia = false) {
    reported.clear();
    driver.reset();  // one engine at a time
    auto made = TestDriver::Create();
    ASSERT_TRUE(made) << made.error().message;
    driver = std::move(made).value();
    auto booted = driver->Boot(ListTemplate(movement, inertia), "list");
    ASSERT_TRUE(booted) << booted.error().message;
    scroll = driver->Find("List")->GetComponent<ScrollView>();
    scroll->onValueChanged.Add([this](Vec2 p) { reported.push_back(p); });
  }
  // Content is anchored and pivoted at its top, so y equals the distance scrolled: 0 at the top,
  // 800 at the bottom, and negative when pulled down past the top edge.
  float ContentTop() { return driver->Find("List/Content")->anchoredPosition().y; }

  std::unique_ptr<TestDriver> driver;
  ScrollView* scroll = nullptr;
  std::vector<Vec2> reported;
};

TEST_F(ScrollViewTest, DraggingScrollsAndReportsTheNormalisedPosition) {
  Boot();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4) << "showing the top";
  EXPECT_TRUE(driver->Find("List")->GetComponent<engine::RectMask>()) << "the viewport clips its content";
  struct Case {
    float dragUp;
    float expected;  // normalised y after the drag: 1 - moved / 800
  };
  // The drags add up: 200, 400, 300 and 800 units moved give 1 - 200 / 800 = 0.75, then 0.5, 0.625
  // and 0.
  const Case cases[] = {{200, 0.75f}, {200, 0.5f}, {-100, 0.625f}, {500, 0.0f}};
  for (const Case& c : cases) {
    ASSERT_TRUE(driver->DragBy("List", {0, c.dragUp}, 5));
    driver->RunSeconds(1);  // an edge overshoot springs back meanwhile
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.expected, 1e-3) << "after dragging " << c.dragUp;
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back().y, c.expected, 1e-3) << "the last report matches";
  }
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-4) << "the content is no wider than the view";
  engine::Rect content = scroll->contentRect();
  // The viewport is 400 tall around the canvas centre with y up, so its bottom lies at -200.
  EXPECT_NEAR(content.y, -200, 1e-3) << "at the bottom the content's bottom meets the viewport's";
  EXPECT_NEAR(content.height, 1200, 1e-3);
}

TEST_F(ScrollViewTest, ElasticEdgesGiveWayWithResistanceAndSpringBack) {
  Boot("elastic");
  driver->PointerDown(0, {0, 0});
  driver->RunFrames(1);
  // Fifteen moves of 20 ask for 300 units in total, with the pointer held down so that the spring
  // back waits for the release.
  for (int y = 20; y <= 300; y += 20) {
    driver->PointerMove(0, {0, static_cast<float>(-y)});  // pulling down at the top edge
    driver->RunFrames(1);
  }
  float pulled = -ContentTop();
  EXPECT_GT(pulled, 20) << "the content follows a little";
  EXPECT_LT(pulled, 150) << "with growing resistance";
  // An overshoot at the top reads as more than 1: 80 units past the edge would be 1 + 80 / 800 =
  // 1.1.
  EXPECT_GT(scroll->verticalNormalizedPosition(), 1);
  driver->PointerUp(0);
  driver->RunSeconds(1);
  EXPECT_NEAR(ContentTop(), 0, 0.5f) << "released, it springs back to the edge";

  Boot("clamped");
  ASSERT_TRUE(driver->DragBy("List", {0, -300}, 5));
  EXPECT_NEAR(ContentTop(), 0, 1e-3) << "a clamped view never passes its edge";
}

TEST_F(ScrollViewTest, AFlickKeepsMovingAndSlowsDown) {
  Boot("elastic", /*inertia=*/true);
  ASSERT_TRUE(driver->DragBy("List", {0, 240}, 3));  // fast: 80 units a frame
  float atRelease = ContentTop();
  EXPECT_GT(scroll->velocity().y, 500);
  driver->RunFrames(10);
  float later = ContentTop();
  EXPECT_GT(later, atRelease + 20) << "it coasts on";
  float speed = scroll->velocity().y;
  driver->RunFrames(10);
  EXPECT_LT(scroll->velocity().y, speed) << "and slows down";
  driver->RunSeconds(5);
  // The comparison is exact: the speed is brought to zero and does not merely become small.
  EXPECT_EQ(scroll->velocity().y, 0);
  EXPECT_LE(ContentTop(), 800 + 0.5f) << "and never rests past the bottom edge";
}

TEST_F(ScrollViewTest, PositionCanBeSetAndTheWheelScrolls) {
  Boot("clamped");
  scroll->SetVerticalNormalizedPosition(0.25f);
  // A quarter from the bottom means (1 - 0.25) * 800 = 600 units scrolled.
  EXPECT_NEAR(ContentTop(), 600, 1e-3);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-4);
  engine::InputEvent wheel;
  wheel.type = engine::InputEvent::Type::kWheel;
  wheel.position = {0, 0};
  wheel.wheel = {0, 1};  // away from the user: towards the top
  driver->engine().InjectEvent(wheel);
  driver->RunFrames(1);
  EXPECT_NEAR(ContentTop(), 560, 1e-3) << "one step is 40 units";
  // 560 units scrolled give 1 - 560 / 800 = 0.3.
  EXPECT_NEAR(reported.back().y, 0.3f, 1e-4);
}

TEST_F(ScrollViewTest, ChildrenClickUntilTheDragIsTheList) {
  Boot();
  int clicks = 0;
  driver->Find("List/Content/Item")->GetComponent<engine::Button>()->onClick.Add([&] { ++clicks; });
  ASSERT_TRUE(driver->Tap("List/Content/Item"));
  EXPECT_EQ(clicks, 1);
  // Boot leaves inertia off by default, so the content stops exactly at the 100 units dragged.
  ASSERT_TRUE(driver->DragBy("List/Content/Item", {0, 100}, 4));
  EXPECT_EQ(clicks, 1) << "a drag that starts on the item scrolls instead of clicking";
  EXPECT_NEAR(ContentTop(), 100, 1e-3);
  // Scrolled out of the viewport, the item can no longer be touched.
  scroll->SetVerticalNormalizedPosition(0);
  // The content's top is now 800 above the viewport's, which puts the item, 20 to 120 below that
  // top, at least 680 above the viewport. Tap reports this as a failed status.
  engine::Status s = driver->Tap("List/Content/Item");
  EXPECT_FALSE(s);
}

}  // namespace
