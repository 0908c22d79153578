// The tour through the daily sign-in (the week and its reward dialog) and the slot machine (idle,
// spinning, and a prize). A returning player who signed in today or used up the day's ad spins
// gets the dialogs shown for their pictures, with nothing claimed.
#include <algorithm>
#include <string>

#include "app/tour/TourSteps.h"
#include "core/hostcalls/AdName.h"
#include "core/util/CommonUtil.h"
#include "engine/testing/TestDriver.h"
#include "host/AdMananger.h"
#include "hub/sign/SignPanel.h"
#include "modes/slot/SlotPanel.h"
#include "protocol/HttpManager.h"

namespace pellumo::tour {

namespace {
engine::Status Expect(bool ok, const std::string& what) {
  if (ok) return engine::Status::Ok();
  return engine::Error{what};
}
}  // namespace

engine::Status SignInSteps(Tour& t) {
  if (!Shown(ModuleType::SignPanel)) {
    if (auto tapped = t.driver().Tap("Main/UICanvas/MainPanel/Body/Buttons/Sign"); !tapped) return tapped;
  }
  if (!t.WaitFor([] { return Shown(ModuleType::SignPanel); })) return engine::Error{"the sign-in week did not open"};
  t.Run(0.6f);
  if (auto s = t.Shot("SignPanel"); !s) return s;
  auto* week = ModuleManager::Instance().Get<SignPanel>(ModuleType::SignPanel);
  if (!week) return engine::Error{"the sign-in week has no panel"};
  if (!week->TodaySign()) {
    // Today's reward was claimed before (a returning player): the dialog is shown for its
    // picture with a day of the week, and hidden without claiming anything.
    if (auto tapped = t.driver().Tap("Main/UICanvas/SignPanel/baseUI/CloseBtn"); !tapped) return tapped;
    t.Run(0.4f);
    const auto* days = HttpManager::Instance().SignConfigData();
    if (!days || days->empty()) return engine::Error{"no sign-in week to show"};
    ModuleManager::Instance().Show(ModuleType::SignRewardPanel, days->front());
    t.Run(0.6f);
    if (!Shown(ModuleType::SignRewardPanel)) return engine::Error{"the sign-in reward dialog did not show"};
    if (auto s = t.Shot("SignRewardPanel"); !s) return s;
    ModuleManager::Instance().Hide(ModuleType::SignRewardPanel);
    t.Run(0.4f);
    return engine::Status::Ok();
  }
  if (auto tapped = t.driver().Tap("Main/UICanvas/SignPanel/baseUI/Buttons/SignBtn"); !tapped) return tapped;
  if (!t.WaitFor([] { return Shown(ModuleType::SignRewardPanel); }))
    return engine::Error{"the sign-in reward dialog did not open"};
  t.Run(0.6f);
  if (auto s = t.Shot("SignRewardPanel"); !s) return s;
  // Closing claims today's plain reward.
  if (auto tapped = t.driver().Tap("Main/UICanvas/SignRewardPanel/baseUI/CloseBtn"); !tapped) return tapped;
  if (!t.WaitFor([] { return !HttpManager::Instance().IsShowSign(); }))
    return engine::Error{"the sign-in reward was not claimed"};
  t.WaitFor([] { return !Shown(ModuleType::RewardAnimationPanel); });
  t.Run(0.5f);
  return engine::Status::Ok();
}

namespace {

// The prize dialog with a prize of the tour's own, for its picture when no spin of this run
// could win one (the day's ad spins are used up); hidden without claiming.
engine::Status ShowSamplePrize(Tour& t) {
  wire::SlotReward sample;
  sample.reward_type = 1;
  sample.reward = 100;
  ModuleManager::Instance().Show(ModuleType::ReceiveSlotRewardAlertPanel, sample);
  t.Run(0.6f);
  if (!Shown(ModuleType::ReceiveSlotRewardAlertPanel)) return engine::Error{"the prize dialog did not show"};
  if (auto s = t.Shot("ReceiveSlotRewardAlertPanel"); !s) return s;
  ModuleManager::Instance().Hide(ModuleType::ReceiveSlotRewardAlertPanel);
  t.Run(0.4f);
  return engine::Status::Ok();
}

}  // namespace

engine::Status SlotSteps(Tour& t) {
  // How many ad spins today leaves (a returning player may have used them).
  HttpManager::Instance().RequestSlotConfig();
  if (!t.WaitFor([] { return HttpManager::Instance().SlotConfig() != nullptr; }))
    return engine::Error{"no slot configuration"};
  const wire::SlotConfig spins = *HttpManager::Instance().SlotConfig();
  const int spinsLeft = std::max(0, spins.max_ad_count - spins.ad_count);

  // The quiz step's right answers made the first gift box ready: the machine is opened as that
  // box opens it, and its spins are the ones a watched spin ad pays for.
  ModuleManager::Instance().Show(ModuleType::SlotPanel, 0);
  auto* panel = ModuleManager::Instance().Get<SlotPanel>(ModuleType::SlotPanel);
  if (!panel || !Shown(ModuleType::SlotPanel)) return engine::Error{"the slot machine did not open"};
  t.Run(0.6f);
  if (auto s = t.Shot("SlotPanel"); !s) return s;
  bool prizeShot = false;
  for (int spin = 0; spin < std::min(4, spinsLeft) && !prizeShot; ++spin) {
    AdMananger::Instance().DispatchEvent(EventType::AD_DISPLAY_SUCCESS,
                                         CommonUtil::ToDescription(AdName::PellumoGame_Slotsspin));
    if (spin == 0) {
      t.Run(0.9f);
      if (panel->IsStart()) {
        if (auto s = t.Shot("SlotPanel", "SlotPanel_spinning"); !s) return s;
      }
    }
    if (!t.WaitFor([panel] { return !panel->IsStart(); })) return engine::Error{"the reels did not stop"};
    t.Run(0.6f);
    if (Shown(ModuleType::AlertPanel)) {
      // The server refused the spin (the box is not reached today): no prize from the reels.
      ModuleManager::Instance().Hide(ModuleType::AlertPanel);
      t.Run(0.3f);
      break;
    }
    if (!Shown(ModuleType::ReceiveSlotRewardAlertPanel)) continue;  // no prize this time
    if (auto s = t.Shot("ReceiveSlotRewardAlertPanel"); !s) return s;
    prizeShot = true;
    if (auto tapped = t.driver().Tap("Main/UICanvas/ReceiveSlotRewardAlertPanel/baseUI/CloseBtn"); !tapped)
      return tapped;
    t.WaitFor([] { return !Shown(ModuleType::RewardAnimationPanel); });
    t.Run(0.5f);
  }
  if (!prizeShot) {
    if (auto s = ShowSamplePrize(t); !s) return s;
  }
  if (auto tapped = t.driver().Tap("Main/UICanvas/SlotPanel/CloseBtn"); !tapped) return tapped;
  t.Run(0.3f);
  return Expect(!Shown(ModuleType::SlotPanel), "the slot machine did not close");
}

}  // namespace pellumo::tour
