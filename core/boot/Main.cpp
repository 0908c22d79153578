/*
 * Drives the application from the scene's root component. Awake prepares the engine settings and
 * looks up the child nodes, then Start sets up the managers in a fixed order, runs the hooks and
 * shows the first screen. Each Update counts play time, handles the back key, and runs the
 * next-frame actions before the recurring ones; LateUpdate runs its own list. Host messages are
 * parsed here and passed on to hooks or the global dispatcher.
 */
#include "core/boot/Main.h"

#include <algorithm>
#include <cmath>

#include "core/state/ConfigManager.h"
#include "core/util/Constant.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/state/PlayerStateManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/boot/SetTimeout.h"
#include "core/boot/SingletonInstance.h"
#include "core/util/SoundManager.h"
#include "engine/runtime/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Node.h"

namespace pellumo {

namespace {
Main* g_instance = nullptr;
// Static copy of the host's answer, so that IsDebug works without a Main instance.
bool g_isDebug = false;

void RemoveLast(std::vector<Action>& list, const Action& action) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (*it == action) {
      // A reverse iterator's base() points one element past it, hence the step with std::next. For
      // {A, B, A} and action A this erases the third element and keeps the order of the others.
      list.erase(std::next(it).base());
      return;
    }
  }
}
}  // namespace

Main::Hooks& Main::hooks() { return SingletonInstance<Hooks>::Instance(); }

Main* Main::Instance() { return g_instance; }

bool Main::IsDebug() { return g_isDebug; }

Main::Main() = default;

Main::~Main() {
  // Clears the pointer only if it is still ours, so destroying an old Main leaves a newer one
  // registered.
  if (g_instance == this) g_instance = nullptr;
}

void Main::Awake() {
  // Creation of the root object, before any other object's first-frame work.
  stopwatchStart_ = std::chrono::steady_clock::now();
  g_instance = this;
  auto& engine = engine::Engine::Get();
  engine.time().targetFrameRate = 60;
  engine.time().vSync = false;
  playTime_ = 0;
  // The background is the first child, so it draws behind the UI.
  if (engine::Node* bg = node()->Find("bg")) bg->SetAsFirstSibling();
  uiLayer_ = node()->Find("UICanvas");
  addScoreGO_ = node()->Find("AddScoreComponent");
  if (addScoreGO_) addScoreGO_->SetActive(false);
  // Drag threshold: ceil(dpi / 80) pixels, in canvas units.
  float pixels = std::ceil(engine.platform().dpi() / 80.0f);
  float scale = engine.CanvasToScreen().a;
  // At 200 dpi the limit is ceil(2.5) = 3 pixels, which is 2 canvas units at a scale of 1.5. A
  // scale of 0 would divide by zero, so raw pixels are used then.
  engine.SetDragThreshold(scale > 0 ? pixels / scale : pixels);
}

void Main::Start() {
  // The first frame: the start-up order of the managers.
  isDebug_ = NativeCallUtil::Instance().IsDebug();
  // Set before the managers' Setup calls, so that their Debug lines already follow the host's
  // answer.
  g_isDebug = isDebug_;
  PopMessageUtil::Instance().Setup();
  PlayerStateManager::Instance().Setup();
  SoundManager::Instance().Setup();
  ConfigManager::Instance().Setup();
  ModuleManager::Instance().Setup();
  if (hooks().initAdSdk) hooks().initAdSdk();
  if (hooks().initSocialSdk) hooks().initSocialSdk();
  if (hooks().initAttribution) hooks().initAttribution();
  if (hooks().showFirstScreen) {
    hooks().showFirstScreen();
  } else {
    ModuleManager::Instance().Show(ModuleType::LoginPanel, {}, false);
  }
}

void Main::Update() {
  playTime_ += engine::Engine::Get().time().deltaTime;
  if (engine::Engine::Get().input().BackPressed()) HandleBackKey();
  if (!nextFrameCall_.empty()) {
    // Iterates a copy and removes each action before running it, so an action that queues itself
    // again lands in the following frame and does not loop here. Cancelling a later action from
    // inside this loop does not stop it this frame.
    std::vector<Action> snapshot = nextFrameCall_;
    for (const Action& action : snapshot) {
      RemoveLast(nextFrameCall_, action);
      action();
    }
  }
  // The copy lets actions join or leave the list while it runs; such changes count from the next
  // frame. Actions added by the next-frame calls above still run in this one.
  std::vector<Action> update = updateFrameList_;
  for (const Action& action : update) action();
}

void Main::LateUpdate() {
  std::vector<Action> late = lateUpdateList_;
  for (const Action& action : late) action();
}

void Main::HandleBackKey() {
  exitClickCount_ += 1;
  // The first press raises the count to 1, shows the tip and arms a 2 second reset. A second press
  // before the reset makes it 2 and falls through to quitting.
  if (exitClickCount_ < 2) {
    PopMessageUtil::Instance().ShowSimpleItem(Constant::EXIT_TIP, POPTYPE::normal, 1.5f);
    SetTimeout::Start(Action::Of(this, &Main::ResetExitCount), 2.0f, true);
    return;
  }
  // Play time is kept in seconds and the hook takes milliseconds.
  if (hooks().reportUseTime) hooks().reportUseTime(playTime_ * 1000.0f);
  engine::Engine::Get().RequestQuit();
}

void Main::ResetExitCount() { exitClickCount_ = 0; }

void Main::RunInUpdate(const Action& action) {
  if (action) updateFrameList_.push_back(action);
}
void Main::CancelRunInUpdate(const Action& action) { RemoveLast(updateFrameList_, action); }
void Main::RunInLateUpdate(const Action& action) {
  if (action) lateUpdateList_.push_back(action);
}
void Main::CancelRunInLateUpdate(const Action& action) { RemoveLast(lateUpdateList_, action); }
void Main::RunInNextFrame(const Action& action) {
  if (action) nextFrameCall_.push_back(action);
}
void Main::CancelInNextFrame(const Action& action) { RemoveLast(nextFrameCall_, action); }

float Main::GetElapsedMilliseconds() {
  if (!elapsedMilliseconds_) {
    auto elapsed = std::chrono::steady_clock::now() - stopwatchStart_;
    elapsedMilliseconds_ = std::chrono::duration<float, std::milli>(elapsed).count();
  }
  return *elapsedMilliseconds_;
}

void Main::OnAdCallback(const std::string& message) {
  size_t comma = message.find(',');
  // Without a comma the count is npos, so the whole message becomes the name and the result stays
  // 0. "banner,1" gives "banner" and 1.
  std::string adName = message.substr(0, comma);
  int result = 0;
  if (comma != std::string::npos) {
    try {
      result = std::stoi(message.substr(comma + 1));
    } catch (...) {
      result = 0;  // an unreadable result counts as not shown
    }
  }
  if (hooks().onAdCallback) hooks().onAdCallback(adName, result);
}

void Main::OnAdLoadSuccessCallback(const std::string& adName) {
  if (hooks().onAdLoadSuccess) hooks().onAdLoadSuccess(adName);
}

void Main::OnSkipSplashAd() { GlobalDispatcher::Instance().DispatchEvent(EventType::SKIP_SPLASH_AD); }

}  // namespace pellumo
