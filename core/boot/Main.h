#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bus/Delegate.h"
#include "engine/scene/Component.h"

namespace engine {
class Node;
}

namespace pellumo {

// The root object of the scene: the start-up order of the managers, the per-frame action lists
// other code joins, the back-key exit rule and the play time of this launch. Lives on the scene's
// root node, whose children include "bg" (the background, drawn first), "UICanvas" (the parent of
// every panel and toast) and "AddScoreComponent" (a hidden label template).
class Main : public engine::Component {
 public:
  // Work of the layers above the core that the first frame must run in its place in the order
  // (the advertising, social and attribution set-up) and the host messages they receive. The
  // application fills these before the scene starts; a single instance, cleared by
  // ResetSingletons.
  struct Hooks {
    std::function<void()> initAdSdk;
    std::function<void()> initSocialSdk;
    std::function<void()> initAttribution;
    std::function<void()> showFirstScreen;
    std::function<void(const std::string& adName, int result)> onAdCallback;
    std::function<void(const std::string& adName)> onAdLoadSuccess;
    std::function<void(float milliseconds)> reportUseTime;
  };
  static Hooks& hooks();

  static Main* Instance();
  static bool IsDebug();

  engine::Node* UILayer() const { return uiLayer_; }
  engine::Node* AddScoreGO() const { return addScoreGO_; }
  float playTime() const { return playTime_; }
  int exitClickCount() const { return exitClickCount_; }

  // Action lists. Adding an action that is present adds it again (it then runs twice); removing
  // takes out the last equal one; a null action is ignored.
  void RunInUpdate(const Action& action);
  void CancelRunInUpdate(const Action& action);
  void RunInLateUpdate(const Action& action);
  void CancelRunInLateUpdate(const Action& action);
  void RunInNextFrame(const Action& action);
  void CancelInNextFrame(const Action& action);

  // Stops the launch stopwatch and returns the milliseconds since Main was created; later calls
  // return the same value.
  float GetElapsedMilliseconds();

  // Messages from the host.
  void OnAdCallback(const std::string& message);  // "<ad name>,<result>"
  void OnAdLoadSuccessCallback(const std::string& adName);
  void OnSkipSplashAd();

  Main();
  ~Main() override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void HandleBackKey();
  void ResetExitCount();

  std::vector<Action> nextFrameCall_;
  std::vector<Action> updateFrameList_;
  std::vector<Action> lateUpdateList_;
  std::chrono::steady_clock::time_point stopwatchStart_;
  std::optional<float> elapsedMilliseconds_;
  float playTime_ = 0;
  int exitClickCount_ = 0;
  bool isDebug_ = false;
  engine::Node* uiLayer_ = nullptr;
  engine::Node* addScoreGO_ = nullptr;
};

}  // namespace pellumo
