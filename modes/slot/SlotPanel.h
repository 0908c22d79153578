#pragma once

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"
#include "protocol/wire/SlotRecords.h"

namespace engine {
class Button;
class CanvasGroup;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

class SlotRotateComponent;

// The slot machine, opened from a gift box with the box index (0 to 2) as data. The first spin
// of an opening is the box's free spin; after its answer the free button gives way to the watch
// button, whose spins are paid by a rewarded ad. The server picks each spin's three stop symbols
// and prize; the reels turn until they land on them, and after the third stop a prize opens
// ReceiveSlotRewardAlertPanel.
//
// States: idle with the free spin offered (on show), idle with the ad spin offered (after the
// first answer), spinning (isStart, from the request until the third reel stops). While spinning
// the free, watch and close buttons do nothing. A spin request that fails (the request pipeline
// raises its alert, or SERVER_RETURN reports the failure) ends the spinning state at once, so
// the player can spin again or leave. Once a spin's answer says the day's ad spins are used up,
// the watch button says so instead of playing an ad whose spin the server would refuse.
//
// Opened with the panel manager's request-first flag, the screen first asks for SLOT_CONFIG
// (answered from HttpManager's cache after its first success) and appears on the answer; the
// gift boxes open it directly.
//
// Template children: Machine/Col1, Machine/Col2, Machine/Col3 (the reels), FreeBtn, WatchBtn,
// CloseBtn, and the top bar's lantern count TopBar/LanternGroup/Value, which the screen keeps up
// to date (the coin and energy counters follow their events by themselves).
class SlotPanel : public AppModule {
 public:
  // The spin types of SLOT_SUBMIT.
  static constexpr int kAdSpin = 1;
  static constexpr int kFreeSpin = 2;

  bool IsStart() const { return isStart; }
  bool IsFirst() const { return isFirst; }
  int OverCount() const { return overCount; }
  int BoxIndex() const { return boxIndex_; }
  const wire::SlotReward& Reward() const { return reward; }
  SlotRotateComponent* Reel(int k) const { return k == 1 ? col1 : k == 2 ? col2 : k == 3 ? col3 : nullptr; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;
  // The request-first opening: listens for the answer and asks for the slot configuration.
  void AddEventListener() override;

 private:
  void OnClickWatchBtn();
  void OnClichFreeBtn();
  void OnClose();
  void OnAdCallBack(const BaseEvent& evt);
  void OnSlotSubmit(const BaseEvent& evt);
  void OnSlotRorateOver(const BaseEvent& evt);
  // A spin request that ended without an answer: SERVER_RETURN with a failure, or the alert the
  // pipeline raises for an error answer.
  void OnSubmitReturn(const BaseEvent& evt);
  void OnPanelShown(const BaseEvent& evt);
  void ShowLanterns(const BaseEvent& evt);
  void SendSpin(int type);
  void BackToIdle();
  void SetWatchGrey(bool grey);
  // The pay line lights up a few times when a spin lands on a prize.
  void FlashWinLine();

  SlotRotateComponent* col1 = nullptr;
  SlotRotateComponent* col2 = nullptr;
  SlotRotateComponent* col3 = nullptr;
  engine::Button* watchBtn = nullptr;
  engine::Button* freeBtn = nullptr;
  engine::Button* closeBtn = nullptr;
  engine::Text* lanternText_ = nullptr;
  engine::CanvasGroup* winFlash_ = nullptr;  // optional: the pay line's glow
  bool isStart = false;
  int overCount = 0;
  wire::SlotReward reward;
  bool isFirst = true;

  int boxIndex_ = 0;
  bool awaitingAnswer_ = false;  // a SLOT_SUBMIT is out and its answer has not come
  int adSpinsLeft_ = -1;         // ad spins allowed today, as the last spin's answer said; -1 not known
};

}  // namespace pellumo
