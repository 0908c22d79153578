#pragma once

#include <vector>

#include "core/panels/AppModule.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace pellumo {

// The first screen: decides the splash advertisement, runs the server start-up chain with a
// progress bar over its seven steps, reports the launch, and opens the hub. A network error
// while it shows restarts the chain as a new attempt: the steps are counted afresh, each of the
// seven once, and the hub opens only when every step of one attempt has come in (time alone
// moves the bar on between steps, never onto the next step's place). Every failed step ends on
// an alert whose buttons start that new attempt, whatever the failure (HttpManager::SetChainRetry).
//
// Shown with kRebuildSession as its data, it rebuilds the session of a running game (the server
// no longer knows the stored token): the chain registers again and the hub opens, without a
// second launch's splash advertisement, launch count or launch reports.
// Template children: loadProcessText (Text), loadSlider (Slider), tipText (Text).
class LoginPanel : public AppModule {
 public:
  static constexpr int REQUEST_SERVER_TOTAL = 7;
  static constexpr int LOAD_TOTAL = 100;
  static constexpr float WAIT_FOR_SPLASH_AD = 3.0f;
  static constexpr float NORMAL_WAIT_TIME = 0.1f;
  // The payload that makes a showing rebuild the session rather than start the game.
  static constexpr const char* kRebuildSession = "rebuild session";

  void OnConnect(const BaseEvent& evt);
  void WaitEnterGame();

  float loadingIndex() const { return loadingIndex_; }
  float loadCompleteCount() const { return loadCompleteCount_; }
  bool isShowSplashAd() const { return isShowSplashAd_; }
  bool isComplete() const { return isComplete_; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;
  void OnUpdate() override;

 private:
  void DecideSplashAd();
  void RegisterListeners();
  void OnLoadProgress(const BaseEvent& evt);
  void OnRegister(const BaseEvent& evt);
  // Counts a step of this attempt once.
  void CountStep(EventType step);
  void OnAdDisplayFail(const BaseEvent& evt);
  void OnSkipSplashAd(const BaseEvent& evt);
  void ShowProgress();

  engine::Text* loadProcessText_ = nullptr;
  engine::Slider* loadSlider_ = nullptr;
  float loadingIndex_ = 0;
  float loadCompleteCount_ = 0;
  float deltaTime_ = 0;
  bool isComplete_ = false;
  bool isShowSplashAd_ = false;
  bool isRebuild_ = false;
  std::vector<EventType> stepsDone_;  // the steps of this attempt, each once
};

}  // namespace pellumo
