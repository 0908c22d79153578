/*
 * Spins the three slot reels inside the running game and checks where they land, how they blur and
 * which labels they show. The fixture instantiates the screen's template on the UI layer, collects
 * one reel component per column and listens for the stop event, counting each report and noting
 * which reels were at rest at that moment. A test gives a reel its target with SetInfo and then
 * advances frames until the reel reports its stop. The counter and the notes belong to the
 * fixture, so a test that spins several times clears them before each spin.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/bus/EventDispatcher.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "modes/slot/SlotRotateComponent.h"
#include "protocol/wire/AdBannerConfig.h"
#include "tests/support/CoreFixture.h"

using pellumo::EventType;
using pellumo::GlobalDispatcher;
using pellumo::SlotRotateComponent;

namespace {

// The slot screen's template on the UI layer, without its panel: the three reels as the game
// builds them, driven by the real frame loop.
class SlotReelsTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    layers_ = pellumo::GameApp::Layers::kModes;
    CoreFixture::SetUp();
    auto made = engine_->templates().Instantiate("UI/SlotPanel", pellumo::Main::Instance()->UILayer());
    ASSERT_TRUE(made) << made.error().message;
    screen_ = made.value();
    // The order of the names fixes the index used everywhere else: reels_[0] is Col1, its target
    // is targets[0] and its bit in the mask is bit 0.
    for (const char* name : {"Machine/Col1", "Machine/Col2", "Machine/Col3"}) {
      engine::Node* n = screen_->Find(name);
      ASSERT_NE(n, nullptr) << name;
      reels_.push_back(n->GetComponent<SlotRotateComponent>());
      ASSERT_NE(reels_.back(), nullptr) << name;
    }
    GlobalDispatcher::Instance().AddEventListener(EventType::SLOT_ROTATE_OVER,
                                                  pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent&) {
                                                    // The mask is taken inside the callback, because by
                                                    // the time RunFrames returns another reel could have
                                                    // stopped as well.
                                                    ++stops_;
                                                    stoppedAt_.push_back(StoppedMask());
                                                  }));
    RunFrames(1);
  }
  // Bit i is set when reel i is at rest: with the first and third stopped the mask is 1 + 4 = 5,
  // with all three it is 7.
  int StoppedMask() const {
    int mask = 0;
    for (size_t i = 0; i < reels_.size(); ++i)
      if (reels_[i]->isStop()) mask |= 1 << i;
    return mask;
  }
  // The picture whose centre is on the pay line (list position 2) of a reel.
  std::string PictureOnPayLine(SlotRotateComponent* reel) {
    // Names are joined rather than the first one returned, so an empty line gives "" and two
    // pictures on the line give both names; neither equals a single expected number.
    std::string found;
    for (engine::Node* n : reel->col())
      if (n->anchoredPosition().y == 2.0f * reel->motion()->settings().IMAGE_SPACE) found += n->name();
    return found;
  }

  engine::Node* screen_ = nullptr;
  std::vector<SlotRotateComponent*> reels_;
  int stops_ = 0;
  std::vector<int> stoppedAt_;
};

TEST_F(SlotReelsTest, ThreeReelsLandOnTheirSymbolsAndReportOneStopEach) {
  struct Case {
    float frameSeconds;
    std::vector<int> targets;
  };
  for (const Case& c : {Case{1 / 60.0f, {3, 3, 3}}, Case{1 / 30.0f, {1, 5, 6}}, Case{1 / 120.0f, {2, 4, 1}}}) {
    runner_->SetFrameSeconds(c.frameSeconds);
    // Reports of the previous case would otherwise end the frame loop at once.
    stops_ = 0;
    stoppedAt_.clear();
    // The shuffle comes before SetInfo, which starts the spin, so the new order is in place before
    // the reels move.
    for (SlotRotateComponent* reel : reels_) reel->ResetList();
    for (size_t i = 0; i < reels_.size(); ++i) reels_[i]->SetInfo(c.targets[i]);
    // The limit is about 20 seconds of game time whatever the frame length, so a reel that never
    // stops fails the assertion below instead of hanging the run.
    for (int f = 0; f < 20 * static_cast<int>(1 / c.frameSeconds) && stops_ < 3; ++f) RunFrames(1);
    ASSERT_EQ(stops_, 3) << "frame " << c.frameSeconds;
    for (size_t i = 0; i < reels_.size(); ++i) {
      EXPECT_EQ(reels_[i]->PayLineNumber(), c.targets[i]) << "reel " << i + 1;
      EXPECT_EQ(PictureOnPayLine(reels_[i]), std::to_string(c.targets[i])) << "reel " << i + 1;
    }
    // Each report came from a reel that had just stopped: one more reel at rest each time.
    ASSERT_EQ(stoppedAt_.size(), 3u);
    // Which reel stops first is left open, so the first two masks are checked only for their
    // number of bits.
    EXPECT_EQ(__builtin_popcount(stoppedAt_[0]), 1);
    EXPECT_EQ(__builtin_popcount(stoppedAt_[1]), 2);
    EXPECT_EQ(stoppedAt_[2], 7);
    RunSeconds(1);
    EXPECT_EQ(stops_, 3) << "reels at rest report nothing more";
  }
}

TEST_F(SlotReelsTest, AFastReelBlursItsSymbolsAndStandsSharpAgainAtRest) {
  SlotRotateComponent* reel = reels_[0];
  engine::Node* window = reel->node()->Find("Window");
  auto streaks = [&] { return window->Find("Streaks")->GetComponent<engine::Image>()->color().a; };
  auto symbols = [&] { return window->Find("Strip")->GetComponent<engine::CanvasGroup>()->alpha(); };
  auto stretch = [&] { return reel->col().front()->localScale().y; };
  EXPECT_FLOAT_EQ(streaks(), 0) << "a reel at rest shows no streaks";
  EXPECT_FLOAT_EQ(symbols(), 1);
  EXPECT_FLOAT_EQ(stretch(), 1);
  reel->SetInfo(3);
  // The faintest alpha starts at 1, fully opaque, because it is tracked downwards while the other
  // three are tracked upwards.
  float peakSpeed = 0, peakStreaks = 0, peakStretch = 0, faintest = 1;
  for (int f = 0; f < 1200 && !reel->isStop(); ++f) {
    RunFrames(1);
    peakSpeed = std::max(peakSpeed, reel->speed());
    peakStreaks = std::max(peakStreaks, streaks());
    peakStretch = std::max(peakStretch, stretch());
    faintest = std::min(faintest, symbols());
    // The blur follows the speed: none while the reel starts or creeps onto its symbol.
    if (reel->speed() < 400) EXPECT_FLOAT_EQ(streaks(), 0) << "at " << reel->speed();
  }
  ASSERT_TRUE(reel->isStop());
  // Checked first, since the peak values below mean little for a spin that stayed slow.
  ASSERT_GT(peakSpeed, 1400.0f) << "the spin reaches full speed";
  EXPECT_FLOAT_EQ(peakStreaks, 1) << "streaks in full at full speed";
  EXPECT_GT(peakStretch, 1.3f) << "the symbols stretch along the motion";
  EXPECT_LT(faintest, 0.5f) << "and give way to the streaks";
  EXPECT_FLOAT_EQ(streaks(), 0) << "at rest again, sharp again";
  EXPECT_FLOAT_EQ(symbols(), 1);
  for (engine::Node* n : reel->col()) EXPECT_FLOAT_EQ(n->localScale().y, 1) << n->name();
}

TEST_F(SlotReelsTest, TheCoinSymbolsShowTheBoxAmounts) {
  pellumo::wire::SlotCoinConfig coins;
  coins.number = {50, 200};
  reels_[1]->SetCoinLabels(coins);
  auto label = [&](const char* symbol) {
    return screen_->Find(std::string("Machine/Col2/Window/Strip/") + symbol + "/Amount")->GetComponent<engine::Text>()->text();
  };
  EXPECT_EQ(label("1"), "x50");
  EXPECT_EQ(label("2"), "x200");
  // The list is now shorter than the number of coin symbols: only the first label has a new amount
  // to take.
  coins.number = {70};
  reels_[1]->SetCoinLabels(coins);
  EXPECT_EQ(label("1"), "x70");
  EXPECT_EQ(label("2"), "x200") << "a missing amount leaves the label";
}

TEST_F(SlotReelsTest, ResetListShufflesEachReelAndLaysItOutFromTheTop) {
  std::vector<std::string> orders;
  for (int round = 0; round < 6; ++round) {
    reels_[0]->ResetList();
    std::string order;
    for (const auto& s : reels_[0]->motion()->col()) {
      order += std::to_string(s.number);
      // The two lists are ordered differently: the motion's by place on the strip, the component's
      // by image index. A symbol with image 4 at the top must therefore have moved picture
      // col()[4] to its height.
      EXPECT_EQ(reels_[0]->col()[static_cast<size_t>(s.image)]->anchoredPosition().y, s.height);
    }
    orders.push_back(order);
  }
  // std::unique drops only neighbouring duplicates, so the orders are sorted first; the distance
  // then counts the distinct ones.
  std::sort(orders.begin(), orders.end());
  EXPECT_GT(std::unique(orders.begin(), orders.end()) - orders.begin(), 1) << "six shuffles, one order";
}

}  // namespace
