/*
 * Boots the daily gift bar with thresholds the server hands out, then moves it by editing the
 * client's own copy of the player's data. Each round writes gift_progress and gift_status,
 * dispatches UPDATE_GIFT and reads the boxes, the slider or the label back. No frame runs between
 * the event and the checks, so the bar has to update inside the dispatch. The statuses go both
 * ways: the bar reads them from the player configuration and writes the new ones into it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/HubFixture.h"
#include "core/bus/EventDispatcher.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Slider.h"
#include "modes/slot/GiftComponent.h"

namespace hubtest {
namespace {

using pellumo::EventType;

class DailyGiftBoxTest : public HubFixture {
 protected:
  void Boot(const Json& giftConfig) {
    // The thresholds are part of the server's configuration, so they have to be in place before
    // the client launches.
    StartServer({{"ad_config", {{"giftConfig", giftConfig}}}});
    ASSERT_TRUE(Launch());
    bar_ = BootOnUi({{"template", "Component/DailyGiftBox"}});
    ASSERT_NE(bar_, nullptr);
  }
  // One status per box, from left to right: 0 is closed, 1 is ready to open and 2 is already
  // opened.
  std::vector<int> Statuses() {
    std::vector<int> out;
    for (int i = 1; i <= 3; ++i)
      out.push_back(bar_->Find("Anchors/Anchor" + std::to_string(i) + "/Gift")->GetComponent<pellumo::GiftComponent>()->status());
    return out;
  }
  float AnchorX(int i) { return bar_->Find("Anchors/Anchor" + std::to_string(i))->anchoredPosition().x; }
  float Bar() { return bar_->Find("Bar")->GetComponent<engine::Slider>()->value(); }

  engine::Node* bar_ = nullptr;
};

TEST_F(DailyGiftBoxTest, BoxesSitAtTheirThresholdsAndReachedOnesBecomeReadyUnlessOpen) {
  Boot(Json::array({5, 10, 20}));
  // A box sits at its share of the last threshold along 584 units, shifted by 20. Thresholds 5, 10
  // and 20 give 166, 312 and 604.
  EXPECT_FLOAT_EQ(AnchorX(1), 5.0f / 20 * 584 + 20);
  EXPECT_FLOAT_EQ(AnchorX(2), 10.0f / 20 * 584 + 20);
  EXPECT_FLOAT_EQ(AnchorX(3), 604) << "the last box sits at the bar's end";
  EXPECT_EQ(Statuses(), (std::vector<int>{0, 0, 0})) << "a new player has reached nothing";
  EXPECT_FLOAT_EQ(Bar(), 0);
  EXPECT_EQ(bar_->Find("Progress")->GetComponent<engine::Text>()->text(), "0/5");

  // With 10 of 20 the bar is at 0.5. Box 2 counts as reached at exactly 10, so the label aims at
  // 20.
  struct Case {
    int progress;
    std::vector<int> before;
    std::vector<int> after;
    float bar;
    const char* toward;  // the progress label: toward the next box not yet reached
  } cases[] = {
      {10, {0, 2, 0}, {1, 2, 0}, 0.5f, "10/20"},  // the first two are reached; the opened one stays open
      {4, {0, 0, 0}, {0, 0, 0}, 0.2f, "4/5"},
      {20, {2, 1, 0}, {2, 1, 1}, 1.0f, "20/20"},
      {7, {}, {1, 0, 0}, 0.35f, "7/10"},           // a missing status list counts as three closed boxes
      {30, {0, 0, 0}, {1, 1, 1}, 1.0f, "20/20"},   // past the end: the bar stays full
  };
  for (const auto& c : cases) {
    config().gift_progress = c.progress;
    config().gift_status = c.before;
    pellumo::GlobalDispatcher::Instance().DispatchEvent(EventType::UPDATE_GIFT);
    EXPECT_EQ(Statuses(), c.after) << "progress " << c.progress;
    EXPECT_EQ(config().gift_status, c.after) << "written into the player configuration";
    EXPECT_FLOAT_EQ(Bar(), c.bar) << "progress " << c.progress;
    EXPECT_EQ(bar_->Find("Progress")->GetComponent<engine::Text>()->text(), c.toward) << "progress " << c.progress;
  }
  // Gives one box of each kind for the picture: the first opened, the second ready since 12 is
  // past 10, the third closed.
  config().gift_progress = 12;
  config().gift_status = {2, 0, 0};
  pellumo::GlobalDispatcher::Instance().DispatchEvent(EventType::UPDATE_GIFT);
  driver_->RunFrames(2);
  Screenshot("hub_daily_gift_bar");
}

TEST_F(DailyGiftBoxTest, ThresholdsThatCannotPlaceTheBoxesChangeNothing) {
  Boot(Json::array({5, 10, 20}));  // the server accepts only usable thresholds: the client's cache is bent below
  // All zeros would divide by a last threshold of 0 and count every box as reached; the other two
  // lists are too short for three boxes.
  for (const std::vector<int>& thresholds : {std::vector<int>{0, 0, 0}, std::vector<int>{5, 10}, std::vector<int>{}}) {
    http().AdBannerConfig()->giftConfig = thresholds;
    // With the served thresholds, 3 of 20 would move the bar to 0.15, so a bar still at 0 shows
    // that the event was ignored.
    config().gift_progress = 3;
    config().gift_status = {0, 0, 0};
    pellumo::GlobalDispatcher::Instance().DispatchEvent(EventType::UPDATE_GIFT);
    EXPECT_EQ(config().gift_status, (std::vector<int>{0, 0, 0})) << thresholds.size() << " thresholds";
    EXPECT_FLOAT_EQ(Bar(), 0);
    EXPECT_FLOAT_EQ(AnchorX(3), 604) << "the boxes stay where they were";
  }
}

}  // namespace
}  // namespace hubtest
