// The tour through the daily sign-in (the week and its reward dialog) and the slot machine (idle,
// spinning, and a prize).
#include <string>

#include "app/tour/TourSteps.h"
#include "core/AdName.h"
#include "core/CommonUtil.h"
#include "engine/testing/TestDriver.h"
#include "host/AdMananger.h"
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
  // A new account's hub does not push the week; the sign button opens it.
  if (!Shown(ModuleType::SignPanel)) {
    if (auto tapped = t.driver().Tap("Main/UICanvas/MainPanel/Body/Buttons/Sign"); !tapped) return tapped;
  }
  if (!t.WaitFor([] { return Shown(ModuleType::SignPanel); })) return engine::Error{"the sign-in week did not open"};
  t.Run(0.6f);
  if (auto s = t.Shot("SignPanel"); !s) return s;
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

engine::Status SlotSteps(Tour& t) {
  // The quiz step's right answers made the first gift box ready: the machine is opened as that
  // box opens it, and its spins are the ones a watched spin ad pays for.
  ModuleManager::Instance().Show(ModuleType::SlotPanel, 0);
  auto* panel = ModuleManager::Instance().Get<SlotPanel>(ModuleType::SlotPanel);
  if (!panel || !Shown(ModuleType::SlotPanel)) return engine::Error{"the slot machine did not open"};
  t.Run(0.6f);
  if (auto s = t.Shot("SlotPanel"); !s) return s;
  bool prizeShot = false;
  for (int spin = 0; spin < 4 && !prizeShot; ++spin) {
    AdMananger::Instance().DispatchEvent(EventType::AD_DISPLAY_SUCCESS,
                                         CommonUtil::ToDescription(AdName::PellumoGame_Slotsspin));
    if (spin == 0) {
      t.Run(0.9f);
      if (auto s = t.Shot("SlotPanel", "SlotPanel_spinning"); !s) return s;
    }
    if (!t.WaitFor([panel] { return !panel->IsStart(); })) return engine::Error{"the reels did not stop"};
    t.Run(0.6f);
    if (!Shown(ModuleType::ReceiveSlotRewardAlertPanel)) continue;  // no prize this time
    if (auto s = t.Shot("ReceiveSlotRewardAlertPanel"); !s) return s;
    prizeShot = true;
    if (auto tapped = t.driver().Tap("Main/UICanvas/ReceiveSlotRewardAlertPanel/baseUI/CloseBtn"); !tapped)
      return tapped;
    t.WaitFor([] { return !Shown(ModuleType::RewardAnimationPanel); });
    t.Run(0.5f);
  }
  if (auto tapped = t.driver().Tap("Main/UICanvas/SlotPanel/CloseBtn"); !tapped) return tapped;
  t.Run(0.3f);
  return Expect(prizeShot && !Shown(ModuleType::SlotPanel), "no spin of the tour won a prize");
}

}  // namespace pellumo::tour
