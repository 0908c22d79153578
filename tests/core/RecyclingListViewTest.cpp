/*
 * Tests a scrolling list that shows many rows with a handful of item objects, handing items that
 * scroll out to the rows that scroll in. Each test boots a small JSON screen, calls Init() with a
 * row count, then moves the list by drag gestures or SetCurrentIndex(). Correctness is judged from
 * three sides: the indices of the live items, the fill callbacks recorded in filled_, and the
 * nodes actually present under the content. Boot() has to come before Init(), because it finds the
 * list and installs the callback that labels the rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/support/CoreFixture.h"
#include "core/widgets/RecyclingListItem.h"
#include "core/widgets/RecyclingListView.h"
#include "engine/render/Text.h"
#include "engine/testing/TestDriver.h"
#include "engine/widgets/ScrollView.h"

using pellumo::Arrangement;
using pellumo::RecyclingListView;
using Json = nlohmann::json;

namespace {

// A 600 x 500 viewport scrolling a content pivoted at its top-left corner; rows are 100 high
// with 10 between them, so five and a half rows show at once and six lines stay alive.
Json ListScreen(const std::string& itemTemplate) {
  Json screen = Json::parse(R"({
    "name": "List", "rect": {"size": [600, 500]},
    "components": [
      {"type": "Image", "sprite": "Texture/white", "color": "#DCE8FF"},
      {"type": "ScrollView", "content": "Content", "horizontal": false},
      {"type": "RecyclingListView", "arrangement": "Vertical", "maxPerLine": 1, "cellWidth": 600,
       "cellHeight": 100, "cellHeightSpace": 10, "viewCount": 6, "scrollRect": "", "content": "Content"}],
    "children": [{"name": "Content", "rect": {"anchor": "top-left", "pivot": [0, 1], "size": [600, 0]}}]
  })");
  // Index 2 is the RecyclingListView in the array above, so reordering the components means
  // changing this index too.
  screen["components"][2]["itemTemplate"] = itemTemplate;
  return screen;
}

class RecyclingListViewTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    driver_ = std::make_unique<engine::TestDriver>(*engine_);
  }
  void TearDown() override {
    // The driver was built on the base fixture's engine, so it is released before the base tears
    // that engine down.
    driver_.reset();
    CoreFixture::TearDown();
  }
  void Boot(const std::string& itemTemplate = "ListItems/NumberRow") {
    auto booted = driver_->Boot(ListScreen(itemTemplate), "list");
    ASSERT_TRUE(booted) << booted.error().message;
    list_ = booted.value()->GetComponent<RecyclingListView>();
    content_ = booted.value()->Find("Content");
    list_->onInitializeItem = [this](engine::Node* item, int index) {
      // The item template needs a child named Label with a Text component, since neither lookup is
      // checked.
      item->Find("Label")->GetComponent<engine::Text>()->SetText("Row " + std::to_string(index));
      filled_.push_back(index);
    };
  }
  std::vector<int> LiveIndices() const {
    std::vector<int> out;
    for (auto* item : list_->listItem) out.push_back(item->index);
    // Recycling hands items to new rows in no promised order, so the indices are sorted before
    // they are compared with a range.
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::vector<int> Range(int first, int end) {
    std::vector<int> out;
    for (int i = first; i < end; ++i) out.push_back(i);
    return out;
  }
  // Item objects under the content that are not on their way out.
  size_t ItemObjects() const {
    size_t n = 0;
    // A node marked for destruction can still be among the children, so it is skipped to count
    // just the items that will stay.
    for (const auto& child : content_->children()) n += child->IsDestroying() ? 0 : 1;
    return n;
  }

  std::unique_ptr<engine::TestDriver> driver_;
  RecyclingListView* list_ = nullptr;
  engine::Node* content_ = nullptr;
  std::vector<int> filled_;
};

TEST_F(RecyclingListViewTest, AHundredRowsLiveInSixItemsWhereverTheListIsScrolled) {
  Boot();
  list_->Init(100);
  RunFrames(1);
  // There is a gap between rows but none after the last: 100 rows of 100 and 99 gaps of 10 make
  // 10990.
  EXPECT_FLOAT_EQ(content_->size().y, 100 * 100 + 10 * 99);
  EXPECT_EQ(LiveIndices(), Range(0, 6));
  EXPECT_EQ(filled_, Range(0, 6));
  for (auto* item : list_->listItem) {
    // Nodes are named after their index, which is what lets paths such as List/Content/10/Label
    // find a row below.
    EXPECT_EQ(item->node()->name(), std::to_string(item->index));
    EXPECT_EQ(item->node()->localPosition(), list_->GetLocalPositionByIndex(item->index));
    EXPECT_EQ(item->warpContent, list_);
  }

  // Drag up through the list; after every gesture (and the inertia after it) the live items are
  // the six lines from the one at the top of the viewport.
  size_t most = 0;
  for (int gesture = 0; gesture < 12; ++gesture) {
    ASSERT_TRUE(driver_->DragBy("List", {0, 380}, 8));
    for (int f = 0; f < 30; ++f) {
      RunFrames(1);
      // The peak is sampled on each frame, as a surplus item that lived for a moment during the
      // scroll would be gone by the end of the gesture.
      most = std::max({most, list_->listItem.size(), ItemObjects()});
    }
    const float offset = content_->anchoredPosition().y;
    const int line = static_cast<int>(std::floor(offset / 110));
    EXPECT_EQ(LiveIndices(), Range(line, std::min(line + 6, 100))) << "content offset " << offset;
  }
  EXPECT_GT(list_->curScrollPerLineIndex, 20) << "the drags scrolled far down";
  EXPECT_LE(most, 6u) << "never more than six item objects";

  list_->SetCurrentIndex(10);
  EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 1100);
  EXPECT_EQ(LiveIndices(), Range(10, 16));
  EXPECT_EQ(driver_->Read("List/Content/10/Label").value().text, "Row 10");
  EXPECT_EQ(driver_->Read("List/Content/15/Label").value().text, "Row 15");

  list_->SetCurrentIndex(0);
  EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 0);
  EXPECT_EQ(LiveIndices(), Range(0, 6)) << "jumping back to the top refills the first lines";
  // Row 99 would start at 10890, but the content can move no further than 10990 - 500 = 10490.
  // That is 95.4 lines, so row 95 is at the top and five rows remain.
  list_->SetCurrentIndex(99);
  EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 10990 - 500) << "the last rows end at the bottom edge";
  EXPECT_EQ(LiveIndices(), Range(95, 100));
  EXPECT_LE(ItemObjects(), 6u);
}

TEST_F(RecyclingListViewTest, RecycledItemsWaitOneCellBeforeTheFirstAndAreReusedBeforeNewOnes) {
  Boot();
  list_->Init(100);
  RunFrames(1);
  std::set<engine::Node*> made;
  for (auto* item : list_->listItem) made.insert(item->node());
  list_->SetCurrentIndex(3);  // lines 0 to 2 scroll out, 6 to 8 scroll in
  EXPECT_EQ(LiveIndices(), Range(3, 9));
  // Three items were released and three rows needed one, so none is left waiting.
  EXPECT_TRUE(list_->unUseItem.empty());
  for (auto* item : list_->listItem) EXPECT_TRUE(made.count(item->node())) << "item " << item->index << " is reused";

  list_->SetCurrentIndex(97);  // the content stops at its end, line 95: 95 to 99 exist, one item waits
  EXPECT_EQ(LiveIndices(), Range(95, 100));
  ASSERT_EQ(list_->unUseItem.size(), 1u);
  for (auto* item : list_->unUseItem) {
    EXPECT_EQ(item->index, -1);
    EXPECT_EQ(item->node()->name(), "-1");
    // Parked items take the position of index -1, which with one row per line lies 110 above row
    // 0; y grows upwards.
    EXPECT_EQ(item->node()->localPosition(), (engine::Vec2{0, 110})) << "one cell above the first row";
  }
}

TEST_F(RecyclingListViewTest, InitWithNothingKeepsTheItemsAndANewCountStartsAfresh) {
  Boot();
  // Added before Init() so that the count of one below shows this handler was dropped and not
  // merely joined.
  list_->scrollRect->onValueChanged.Add([](engine::Vec2) {});
  list_->Init(100);
  RunFrames(1);
  EXPECT_EQ(list_->scrollRect->onValueChanged.size(), 1u) << "the list's handler replaces every other";
  const std::vector<pellumo::RecyclingListItem*> before = list_->listItem;

  list_->Init(0);
  list_->Init(-3);
  RunFrames(1);
  // The vectors hold pointers, so items rebuilt in equal number would still fail this comparison.
  EXPECT_EQ(list_->listItem, before);
  EXPECT_EQ(list_->dataCount, 100);
  EXPECT_EQ(ItemObjects(), 6u);

  // Scrolling away first makes the reset visible: the offset is 4400 here and must be back at 0
  // after Init(4).
  list_->SetCurrentIndex(40);
  filled_.clear();
  list_->Init(4);
  RunFrames(1);
  EXPECT_FLOAT_EQ(content_->size().y, 4 * 100 + 3 * 10);
  EXPECT_EQ(content_->anchoredPosition(), (engine::Vec2{0, 0}));
  EXPECT_EQ(LiveIndices(), Range(0, 4));
  EXPECT_EQ(filled_, Range(0, 4));
  EXPECT_EQ(ItemObjects(), 4u) << "the old items are gone";

  list_->Clear();
  RunFrames(1);
  EXPECT_TRUE(list_->listItem.empty());
  EXPECT_EQ(ItemObjects(), 0u);
  EXPECT_EQ(list_->dataCount, 0);
}

TEST_F(RecyclingListViewTest, WithoutAnItemTemplateNothingIsMade) {
  Boot("ListItems/NoSuchRow");
  list_->Init(10);
  RunFrames(1);
  EXPECT_TRUE(list_->listItem.empty());
  EXPECT_EQ(ItemObjects(), 0u);
  // The count stays 0 although Init() was given 10, so the list does not claim rows it cannot
  // show.
  EXPECT_EQ(list_->dataCount, 0);
}

// Vertical fills a line left to right, then goes down; Horizontal fills top to bottom, then goes
// right. Steps are 160 across and 140 down. Index 7 in Horizontal is third column, second place:
// (2 * 160, -1 * 140). Index -1 in Vertical is one cell left of the first, unlike the
// single-column list, where it lies above.
TEST_F(RecyclingListViewTest, GridPositionsFollowTheArrangement) {
  Boot();
  list_->maxPerLine = 3;
  list_->cellWidth = 150;
  list_->cellHeight = 120;
  list_->cellWidthSpace = 10;
  list_->cellHeightSpace = 20;
  struct Case {
    Arrangement arrangement;
    int index;
    engine::Vec2 expected;
  } cases[] = {
      {Arrangement::Vertical, 0, {0, 0}},       {Arrangement::Vertical, 2, {320, 0}},
      {Arrangement::Vertical, 4, {160, -140}},  {Arrangement::Vertical, -1, {-160, 0}},
      {Arrangement::Horizontal, 0, {0, 0}},     {Arrangement::Horizontal, 2, {0, -280}},
      {Arrangement::Horizontal, 4, {160, -140}}, {Arrangement::Horizontal, 7, {320, -140}},
  };
  for (const auto& c : cases) {
    list_->arrangement = c.arrangement;
    EXPECT_EQ(list_->GetLocalPositionByIndex(c.index), c.expected)
        << (c.arrangement == Arrangement::Vertical ? "vertical " : "horizontal ") << c.index;
  }
}

}  // namespace
