#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/base/Handle.h"
#include "engine/scene/Node.h"
#include "host/IRewardedAdSdk.h"
#include "host/MonetisationSettings.h"

namespace pellumo {

// The desktop stand-in for the rewarded-video SDK: it initialises, loads (or fails to), shows a
// video player over the game (template "Host/RewardedVideo"), pays the reward when the video has
// played to its end and reports the viewer's click and close, with the timing and the fill and
// failure rates of its settings. It runs on real time, not game time, and delivers every notice
// from the services stage of a later frame, as an SDK's main-thread callbacks arrive.
//
// Tests script it exactly: what the next loads answer, which shows fail, when the viewer closes.
// Scripted outcomes are used first, in order; the settings' rates decide the rest.
class RewardedVideoSimulator final : public engine::EngineSystem, public IRewardedAdSdk {
 public:
  enum class LoadOutcome {
    kFill,          // the ad loads
    kNoFill,        // the load fails with kErrorNoFill
    kNetworkError,  // the load fails with kErrorNetwork
    kNoAnswer,      // the load never answers (until the next load replaces it)
  };

  explicit RewardedVideoSimulator(engine::EngineContext& engine);
  ~RewardedVideoSimulator() override;

  void Configure(const RewardedSimulatorSettings& settings) { settings_ = settings; }
  const RewardedSimulatorSettings& settings() const { return settings_; }

  // ---- Scripting ----
  void ScriptLoads(LoadOutcome outcome, int count = 1);
  void ScriptDisplayFailures(int count = 1);
  // The viewer of the next video shown closes it after `seconds` of play (which may be past
  // the video's end); before the end that forfeits the reward.
  void ScriptViewerClosesAfter(float seconds);

  // ---- IRewardedAdSdk ----
  void SetInitializedHandler(std::function<void()> handler) override { initializedHandler_ = std::move(handler); }
  void SetSdkKey(const std::string& key) override { hasKey_ = !key.empty(); }
  void InitializeSdk() override;
  bool IsInitialized() const override { return initialized_; }
  void SetRewardedCallbacks(RewardedCallbacks callbacks) override { callbacks_ = std::move(callbacks); }
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId) override;

  // ---- The viewer, as the player's buttons act ----
  void ViewerClick();
  // Closes the player; before the end of the video the reward is lost.
  void ViewerClose();
  // The player's close button before the end asks to confirm; meanwhile the video stands still.
  void SetPaused(bool paused) { paused_ = paused; }

  // ---- State ----
  bool isLoading() const { return loading_; }
  bool isPlaying() const { return playing_; }
  bool paused() const { return paused_; }
  float playedSeconds() const { return played_; }
  float videoSeconds() const { return videoLength_; }
  bool rewardEarned() const { return rewarded_; }
  int loadRequests() const { return loadRequests_; }
  int showRequests() const { return showRequests_; }
  // The player panel while a video plays (null headless without templates, or when closed).
  engine::Node* playerNode() const { return player_.Get(); }

 private:
  void Tick();
  void Deliver(std::function<void()> notice);
  LoadOutcome NextLoadOutcome();
  bool NextDisplayFails();
  void FinishLoad();
  void OpenPlayer();
  void ClosePlayer();

  engine::EngineContext& engine_;
  engine::FrameLoop::HookId hook_ = 0;
  RewardedSimulatorSettings settings_;
  std::function<void()> initializedHandler_;
  RewardedCallbacks callbacks_;
  std::vector<std::function<void()>> pending_;  // notices for the next services stage

  std::deque<LoadOutcome> scriptedLoads_;
  int scriptedDisplayFailures_ = 0;
  std::deque<float> scriptedCloses_;

  bool hasKey_ = false;
  bool initializing_ = false;
  bool initialized_ = false;
  float initElapsed_ = 0;

  bool loading_ = false;
  LoadOutcome loadOutcome_ = LoadOutcome::kFill;
  float loadElapsed_ = 0;
  bool ready_ = false;
  std::string unitId_;

  bool playing_ = false;
  bool paused_ = false;
  float played_ = 0;   // seconds of the video seen
  float elapsed_ = 0;  // seconds the player has been playing (past the end, too)
  float videoLength_ = 0;
  float closeAfter_ = -1;
  bool rewarded_ = false;
  engine::Handle<engine::Node> player_;

  int loadRequests_ = 0;
  int showRequests_ = 0;
};

}  // namespace pellumo
