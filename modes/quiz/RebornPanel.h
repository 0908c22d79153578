#pragma once

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace pellumo {

// The revive offer after the first wrong pick of a question: a rewarded ad buys a second try,
// and a 5 second countdown (paused while the ad is on screen) otherwise lets the wrong pick
// stand. Raises REBORN on the global bus exactly once per showing: true after the ad, false on
// close or when the time is up.
//
// Template (UI/RebornPanel): the dialog frame with baseUI/CloseBtn and, in baseUI/Content,
// Countdown/Ring (a radial fill that empties with the countdown), Countdown/CDText and ReviveBtn.
class RebornPanel : public AppModule {
 public:
  static constexpr int kSeconds = 5;

  int cd = kSeconds;
  bool allowCD = true;

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void OnTick();
  void OnReviveClick();
  void OnCloseClick();
  void OnAdDisplaySuccess(const BaseEvent& evt);
  void OnAdDisplayFail(const BaseEvent& evt);
  // Hides the dialog and raises the outcome, once.
  void Finish(bool revived);
  // The ring runs down from `cd` toward the next second while the countdown runs.
  void AnimateRing();

  engine::Text* cdText_ = nullptr;
  engine::Image* ring_ = nullptr;
  engine::Button* reviveBtn_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
  bool finished_ = false;
};

}  // namespace pellumo
