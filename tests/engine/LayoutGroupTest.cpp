// Horizontal and vertical layout groups: where children go, how big they get, and when the
// layout is rebuilt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestDriver.h"
#include "engine/widgets/LayoutElement.h"
#include "engine/widgets/LayoutGroup.h"

using engine::LayoutGroup;
using engine::Node;
using engine::Rect;
using engine::TextAlign;
using engine::Vec2;

namespace {

// A child's rectangle as (left, top, width, height), measured from the group's top-left corner
// rightwards and downwards, the way layouts are drawn on paper.
struct Box {
  float left, top, width, height;
};

// Works in the group's local space, where y grows upwards, and flips it by measuring down from the
// group's top edge. With a group rectangle at (-90, -120) sized 300 x 200, the top edge is at 80.
// A 50 x 40 child at (-65, 60) with its rectangle at (-25, -20) then gives left -65 - 25 + 90 = 0
// and top 80 - (60 - 20 + 40) = 0.
Box BoxOf(const Node& group, const Node& child) {
  Rect g = group.rect();
  Rect r = child.rect();
  Vec2 p = child.localPosition();
  float left = p.x + r.x - g.x, top = (g.y + g.height) - (p.y + r.y + r.height);
  return {left, top, r.width, r.height};
}

// One group setup. The expected boxes are in child order and are read only by the table test; the
// others leave them empty.
struct Case {
  const char* name;
  bool vertical;
  TextAlign align;
  float spacing;
  LayoutGroup::Padding padding;
  bool controlWidth, controlHeight, expandWidth, expandHeight;
  std::vector<Vec2> children;  // sizes
  std::vector<Box> expected;
};

class LayoutGroupTest : public ::testing::Test {
 protected:
  // A failed assertion here makes the test framework skip the test body, so no test runs with a
  // null driver.
  void SetUp() override {
    auto made = engine::TestDriver::Create();
    ASSERT_TRUE(made) << made.error().message;
    driver = std::move(made).value();
  }
  // A 300 x 200 group with the given children.
  template <typename Group>
  Node* MakeGroup(const Case& c, Group** out) {
    Node* g = driver->engine().scene().root()->CreateChild(c.name);
    g->SetSizeDelta({300, 200});
    g->SetPivot({0.3f, 0.6f});  // the group's own pivot must not matter
    auto* group = g->AddComponent<Group>();
    group->spacing = c.spacing;
    group->padding = c.padding;
    group->childAlignment = c.align;
    group->controlChildWidth = c.controlWidth;
    group->controlChildHeight = c.controlHeight;
    group->forceExpandWidth = c.expandWidth;
    group->forceExpandHeight = c.expandHeight;
    for (size_t i = 0; i < c.children.size(); ++i) {
      Node* child = g->CreateChild("c" + std::to_string(i));
      child->SetSizeDelta(c.children[i]);
      // Child 1 pivots on its top left corner and the others on their centre, so a layout that
      // placed pivots instead of rectangles would put them out of line.
      child->SetPivot({i == 1 ? 0.0f : 0.5f, i == 1 ? 1.0f : 0.5f});  // nor the children's
    }
    *out = group;
    return g;
  }

  std::unique_ptr<engine::TestDriver> driver;
};

TEST_F(LayoutGroupTest, ChildrenGoWhereTheSettingsSay) {
  const LayoutGroup::Padding none{}, pad{10, 20, 5, 15};  // left, right, top, bottom
  // In the plain row each left edge is the previous one plus its width and the spacing: 0, then 0
  // + 50 + 10 = 60, then 60 + 60 + 10 = 130. In the bottom column the children take 70 of the 200
  // height and so start at 130, and each left edge is 300 less the child's own width.
  const Case cases[] = {
      {"row", false, TextAlign::kUpperLeft, 10, none, false, false, false, false,
       {{50, 40}, {60, 30}, {70, 20}},
       {{0, 0, 50, 40}, {60, 0, 60, 30}, {130, 0, 70, 20}}},
      {"row centred", false, TextAlign::kMiddleCenter, 10, none, false, false, false, false,
       {{50, 40}, {60, 30}, {70, 20}},
       // 200 wide in 300: 50 spare each side; each child centred in the 200 height.
       {{50, 80, 50, 40}, {110, 85, 60, 30}, {180, 90, 70, 20}}},
      {"row padded right", false, TextAlign::kLowerRight, 0, pad, false, false, false, false,
       {{50, 40}, {60, 30}},
       // Inner box x 10..280, y 5..185; 110 wide, right aligned: starts at 170.
       {{170, 145, 50, 40}, {220, 155, 60, 30}}},
      {"row expanded", false, TextAlign::kUpperLeft, 10, pad, true, true, true, true,
       {{50, 40}, {60, 30}},
       // 270 inner less 10 spacing and 110 preferred leaves 150, shared evenly; inner height 180.
       {{10, 5, 125, 180}, {145, 5, 135, 180}}},
      {"column", true, TextAlign::kUpperLeft, 5, none, false, false, false, false,
       {{50, 40}, {60, 30}, {70, 20}},
       {{0, 0, 50, 40}, {0, 45, 60, 30}, {0, 80, 70, 20}}},
      {"column centred", true, TextAlign::kUpperCenter, 5, pad, true, false, true, false,
       {{50, 40}, {60, 30}},
       // Widths stretched to the 270 inner width; heights kept.
       {{10, 5, 270, 40}, {10, 50, 270, 30}}},
      {"column bottom", true, TextAlign::kLowerRight, 0, none, false, false, false, false,
       {{50, 40}, {60, 30}},
       {{250, 130, 50, 40}, {240, 170, 60, 30}}},
  };
  for (const Case& c : cases) {
    Node* g = nullptr;
    LayoutGroup* group = nullptr;
    // The helper needs a pointer of the exact group type; the checks afterwards go through the
    // shared base.
    if (c.vertical) {
      engine::VerticalLayoutGroup* v = nullptr;
      g = MakeGroup(c, &v);
      group = v;
    } else {
      engine::HorizontalLayoutGroup* h = nullptr;
      g = MakeGroup(c, &h);
      group = h;
    }
    // Called directly, so the placement is checked without running a frame.
    group->Rebuild();
    for (size_t i = 0; i < c.expected.size(); ++i) {
      Box got = BoxOf(*g, *g->child(i)), want = c.expected[i];
      EXPECT_NEAR(got.left, want.left, 1e-3) << c.name << " child " << i;
      EXPECT_NEAR(got.top, want.top, 1e-3) << c.name << " child " << i;
      EXPECT_NEAR(got.width, want.width, 1e-3) << c.name << " child " << i;
      EXPECT_NEAR(got.height, want.height, 1e-3) << c.name << " child " << i;
    }
    // Removes this case's group and children before the next case builds its own under the same
    // root.
    g->Destroy();
  }
}

TEST_F(LayoutGroupTest, FlexibleWeightsShareTheSpareRoom) {
  // Width is controlled but not force-expanded, so the spare room is shared by the flexible
  // weights alone.
  Case c{"weights", false, TextAlign::kUpperLeft, 0, {}, true, false, false, false, {{50, 40}, {50, 40}, {50, 40}}, {}};
  engine::HorizontalLayoutGroup* group = nullptr;
  Node* g = MakeGroup(c, &group);
  g->child(0)->AddComponent<engine::LayoutElement>()->flexibleWidth = 1;
  auto* second = g->child(1)->AddComponent<engine::LayoutElement>();
  second->flexibleWidth = 2;
  // Takes the place of the child's own width of 50 as the starting width.
  second->preferredWidth = 30;
  g->child(2)->AddComponent<engine::LayoutElement>()->ignoreLayout = true;
  group->Rebuild();
  // Preferred 50 + 30 = 80; 220 spare shared 1:2.
  EXPECT_NEAR(BoxOf(*g, *g->child(0)).width, 50 + 220.0f / 3, 1e-3);
  // 30 + 146.67 is 176.67, which with the first child's 123.33 fills the 300 exactly. The third
  // child takes no part in the sum.
  EXPECT_NEAR(BoxOf(*g, *g->child(1)).width, 30 + 440.0f / 3, 1e-3);
  EXPECT_NEAR(BoxOf(*g, *g->child(1)).left, 50 + 220.0f / 3, 1e-3);
  EXPECT_NEAR(BoxOf(*g, *g->child(2)).width, 50, 1e-3) << "a child left out keeps its size";
}

// Never calls Rebuild: the frames run after each change must bring the layout up to date by
// themselves.
TEST_F(LayoutGroupTest, RebuildsWhenChildrenChangeAndFitsItsContent) {
  Case c{"list", true, TextAlign::kUpperLeft, 10, {0, 0, 20, 20}, false, false, false, false, {{100, 50}, {100, 50}}, {}};
  engine::VerticalLayoutGroup* group = nullptr;
  Node* g = MakeGroup(c, &group);
  // The height now follows the content, replacing the 200 set by the helper.
  group->fitHeight = true;
  driver->RunFrames(1);
  EXPECT_NEAR(g->size().y, 20 + 50 + 10 + 50 + 20, 1e-3);
  Node* added = g->CreateChild("added");
  added->SetSizeDelta({100, 80});
  driver->RunFrames(1);
  EXPECT_NEAR(BoxOf(*g, *added).top, 20 + 50 + 10 + 50 + 10, 1e-3) << "a new child goes to the end";
  EXPECT_NEAR(g->size().y, 20 + 50 + 10 + 50 + 10 + 80 + 20, 1e-3);
  // Both the child's 50 and the spacing after it must go, which moves the second child from 80 up
  // to the top padding of 20.
  g->child(0)->SetActive(false);
  driver->RunFrames(1);
  EXPECT_NEAR(BoxOf(*g, *g->child(1)).top, 20, 1e-3) << "a hidden child leaves its place";
  g->child(1)->SetSizeDelta({100, 70});
  driver->RunFrames(1);
  EXPECT_NEAR(BoxOf(*g, *added).top, 20 + 70 + 10, 1e-3) << "a resized child moves the ones after it";
}

}  // namespace
