// The desktop rewarded-video SDK: its notices in order, its script and its player panel.

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/scene/Node.h"
#include "host/desktop/RewardedVideoPanel.h"
#include "host/desktop/RewardedVideoSimulator.h"

using pellumo::IRewardedAdSdk;
using Sim = pellumo::RewardedVideoSimulator;

namespace {

// Loading, showing and readiness are all asked by unit id, so the tests pass this one string
// throughout.
constexpr const char* kUnit = "0123456789abcdef";
// Scene path of the player panel. Find returns null on it once the ad has been hidden.
constexpr const char* kPlayer = "Main/HostLayer/FullScreen/RewardedVideo";

// Each SDK callback appends one line to notices_, so a test checks the order of the notices as
// well as their content. Take() empties the list, which makes every comparison cover just what
// arrived since the previous one.
class RewardedVideoSimulatorTest : public hosttest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // The engine comes from the base SetUp, so the simulator can be fetched no earlier than this.
    sdk_ = &engine_->System<Sim>();
    pellumo::RewardedSimulatorSettings s;
    // The waits in the tests are built around these times: 0.9 s falls before the end of a 1 s
    // load and 1.1 s after it, and a 6 s video starts with "Reward in 6 s" on its countdown.
    s.initSeconds = 0.2f;
    s.loadSeconds = 1.0f;
    s.videoSeconds = 6.0f;
    sdk_->Configure(s);
    IRewardedAdSdk::RewardedCallbacks c;
    c.onLoaded = [this] { notices_.push_back("loaded"); };
    c.onLoadFailed = [this](int code) { notices_.push_back("load failed " + std::to_string(code)); };
    c.onDisplayFailed = [this](int code) { notices_.push_back("display failed " + std::to_string(code)); };
    c.onDisplayed = [this] { notices_.push_back("displayed"); };
    c.onClicked = [this] { notices_.push_back("clicked"); };
    c.onHidden = [this] { notices_.push_back("hidden"); };
    c.onRewardReceived = [this] { notices_.push_back("reward"); };
    sdk_->SetRewardedCallbacks(c);
  }
  std::vector<std::string> Take() { return std::exchange(notices_, {}); }
  // Runs 1.1 s against a load time of 1 s and takes the "loaded" notice out of the list, so the
  // caller starts with none. A failing ASSERT here leaves this helper but not the calling test.
  void LoadOne() {
    sdk_->LoadRewardedAd(kUnit);
    RunSeconds(1.1f);
    ASSERT_EQ(Take(), std::vector<std::string>{"loaded"});
    ASSERT_TRUE(sdk_->IsRewardedAdReady(kUnit));
  }

  Sim* sdk_ = nullptr;
  std::vector<std::string> notices_;
};

TEST_F(RewardedVideoSimulatorTest, InitialisesAfterItsDelayAndCallsTheHandlerOnce) {
  int calls = 0;
  sdk_->SetInitializedHandler([&] { ++calls; });
  sdk_->SetSdkKey("k");
  sdk_->InitializeSdk();
  // Read straight after the call, before any of the 0.2 s has passed.
  EXPECT_FALSE(sdk_->IsInitialized());
  RunSeconds(0.3f);
  EXPECT_TRUE(sdk_->IsInitialized());
  // A second request on an initialised SDK. The wait after it is again longer than initSeconds, so
  // a repeated call of the handler would have time to show in the count.
  sdk_->InitializeSdk();
  RunSeconds(0.3f);
  EXPECT_EQ(calls, 1);
}

TEST_F(RewardedVideoSimulatorTest, ScriptedLoadsAnswerInOrderThenTheFillRateDecides) {
  // Scripted outcomes form a queue and each load takes one from the front. The fourth load finds
  // it empty and is decided by the fill rate.
  sdk_->ScriptLoads(Sim::LoadOutcome::kNoFill);
  sdk_->ScriptLoads(Sim::LoadOutcome::kNetworkError);
  sdk_->ScriptLoads(Sim::LoadOutcome::kNoAnswer);
  // One entry per load. The empty list belongs to kNoAnswer, where the load time passes and no
  // notice comes at all.
  const std::vector<std::vector<std::string>> expected = {
      {"load failed " + std::to_string(IRewardedAdSdk::kErrorNoFill)},
      {"load failed " + std::to_string(IRewardedAdSdk::kErrorNetwork)},
      {},
      {"loaded"},  // fill rate 1
  };
  for (const auto& notices : expected) {
    sdk_->LoadRewardedAd(kUnit);
    // 0.9 s and then 0.2 s put the two checks on either side of the 1 s load time.
    RunSeconds(0.9f);
    EXPECT_TRUE(Take().empty()) << "not before the load time";
    RunSeconds(0.2f);
    EXPECT_EQ(Take(), notices);
  }
  EXPECT_TRUE(sdk_->IsRewardedAdReady(kUnit));
  EXPECT_FALSE(sdk_->IsRewardedAdReady("another unit"));
  EXPECT_EQ(sdk_->loadRequests(), 4);

  // Starts from a copy of the current settings, so the load time stays at 1 s and the 1.1 s wait
  // below still fits.
  pellumo::RewardedSimulatorSettings s = sdk_->settings();
  s.fillRate = 0;
  sdk_->Configure(s);
  sdk_->LoadRewardedAd(kUnit);
  RunSeconds(1.1f);
  EXPECT_EQ(Take(), std::vector<std::string>{"load failed " + std::to_string(IRewardedAdSdk::kErrorNoFill)});
  // The fourth load above had left an ad ready. After the new settings and a failed load the unit
  // no longer counts as ready.
  EXPECT_FALSE(sdk_->IsRewardedAdReady(kUnit));
}

TEST_F(RewardedVideoSimulatorTest, WatchedToTheEndRewardsThenHidesWhenTheViewerCloses) {
  LoadOne();
  sdk_->ShowRewardedAd(kUnit);
  EXPECT_TRUE(Take().empty()) << "notices never come from inside the call";
  RunFrames(1);
  EXPECT_EQ(Take(), std::vector<std::string>{"displayed"});
  EXPECT_FALSE(sdk_->IsRewardedAdReady(kUnit)) << "a shown ad is used up";
  ASSERT_NE(driver_->Find(kPlayer), nullptr);
  EXPECT_EQ(driver_->Read(std::string(kPlayer) + "/TopBar/Countdown").value().text, "Reward in 6 s");

  ASSERT_TRUE(driver_->Tap(std::string(kPlayer) + "/Cta"));
  RunFrames(1);
  EXPECT_EQ(Take(), std::vector<std::string>{"clicked"});

  // A full video length on top of the frames already run, so playback is past 6 s. The reward
  // comes from reaching the end and doesn't wait for the player to be closed.
  RunSeconds(6.0f);
  EXPECT_EQ(Take(), std::vector<std::string>{"reward"});
  EXPECT_EQ(driver_->Read(std::string(kPlayer) + "/TopBar/Countdown").value().text, "Reward granted");
  RunSeconds(3.0f);
  EXPECT_TRUE(sdk_->isPlaying()) << "the player waits for its viewer";

  // With the reward granted, one tap closes the player. The question asked on early closing
  // doesn't come up here.
  ASSERT_TRUE(driver_->Tap(std::string(kPlayer) + "/TopBar/CloseBtn"));
  RunFrames(2);
  EXPECT_EQ(Take(), std::vector<std::string>{"hidden"});
  EXPECT_EQ(driver_->Find(kPlayer), nullptr);
}

TEST_F(RewardedVideoSimulatorTest, ClosingEarlyAsksHoldsTheVideoAndHidesWithoutReward) {
  LoadOne();
  sdk_->ShowRewardedAd(kUnit);
  RunSeconds(2.0f);
  // Drops the "displayed" notice so that the last comparison sees what closing alone produced.
  Take();
  ASSERT_TRUE(driver_->Tap(std::string(kPlayer) + "/TopBar/CloseBtn"));
  ASSERT_TRUE(driver_->Find(std::string(kPlayer) + "/Confirm")->activeInHierarchy());
  const float held = sdk_->playedSeconds();
  // About 2 s have played. If the video ran on behind the question, 2 + 5 = 7 s would pass its 6 s
  // end and the reward would be given.
  RunSeconds(5.0f);
  EXPECT_FLOAT_EQ(sdk_->playedSeconds(), held) << "the video stands while the viewer decides";

  ASSERT_TRUE(driver_->Tap(std::string(kPlayer) + "/Confirm/Box/Buttons/ResumeBtn"));
  RunSeconds(1.0f);
  EXPECT_GT(sdk_->playedSeconds(), held);

  ASSERT_TRUE(driver_->Tap(std::string(kPlayer) + "/TopBar/CloseBtn"));
  // Closing is confirmed at about 3 of 6 s, so "hidden" arrives with no "reward" before it.
  ASSERT_TRUE(driver_->Tap(std::string(kPlayer) + "/Confirm/Box/Buttons/CloseBtn"));
  RunFrames(2);
  EXPECT_EQ(Take(), std::vector<std::string>{"hidden"});
  EXPECT_FALSE(sdk_->rewardEarned());
}

TEST_F(RewardedVideoSimulatorTest, ScriptedViewersAndDisplayFailures) {
  struct Case {
    const char* what;
    float closeAfter;  // < 0: a display failure is scripted instead
    std::vector<std::string> notices;
  };
  // The video lasts 6 s: a viewer leaving at 2 s gets no reward, one leaving at 7 s gets it before
  // "hidden".
  const Case cases[] = {
      {"closes early", 2.0f, {"displayed", "hidden"}},
      {"closes after the end", 7.0f, {"displayed", "reward", "hidden"}},
      {"display fails", -1, {"display failed " + std::to_string(IRewardedAdSdk::kErrorDisplay)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A show uses up its ad, so every round needs a fresh one.
    LoadOne();
    if (c.closeAfter >= 0) sdk_->ScriptViewerClosesAfter(c.closeAfter);
    else sdk_->ScriptDisplayFailures();
    sdk_->ShowRewardedAd(kUnit);
    // Outlasts the longest case, which closes at 7 s.
    RunSeconds(8.0f);
    EXPECT_EQ(Take(), c.notices);
    EXPECT_FALSE(sdk_->isPlaying());
  }
  // Shown without a new load. The last case ended in a display failure, and the not-ready error
  // shows that its ad was used up too.
  sdk_->ShowRewardedAd(kUnit);
  RunFrames(1);
  EXPECT_EQ(Take(), std::vector<std::string>{"display failed " + std::to_string(IRewardedAdSdk::kErrorNotReady)});
}

TEST_F(RewardedVideoSimulatorTest, RunsOnRealTimeWhileTheGameClockStands) {
  // Set before the load, so loading, playback and the scripted viewer all have to run with the
  // game clock stopped. On scaled time LoadOne would already fail, as its "loaded" would not
  // arrive.
  engine_->time().timeScale = 0;
  LoadOne();
  // Half a second after the 6 s video ends, which puts the reward ahead of the closing.
  sdk_->ScriptViewerClosesAfter(6.5f);
  sdk_->ShowRewardedAd(kUnit);
  RunSeconds(7.0f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"displayed", "reward", "hidden"}));
}

// Rounding up keeps "0 s" off the screen: 0.2 s left still reads as 1 s, and the granted text
// appears at exactly 0.
TEST(RewardedVideoPanelText, CountdownRoundsUpAndEndsGranted) {
  EXPECT_EQ(pellumo::RewardedVideoPanel::CountdownText(15), "Reward in 15 s");
  EXPECT_EQ(pellumo::RewardedVideoPanel::CountdownText(0.2f), "Reward in 1 s");
  EXPECT_EQ(pellumo::RewardedVideoPanel::CountdownText(0), "Reward granted");
}

}  // namespace
