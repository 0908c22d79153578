// The tour's walk through the game, one step per area, in the order a player meets them.
#include <string>

#include "app/tour/Tour.h"
#include "core/AdName.h"
#include "core/AlertData.h"
#include "core/CommonUtil.h"
#include "core/ModuleManager.h"
#include "core/PopMessageUtil.h"
#include "engine/testing/TestDriver.h"
#include "host/AdMananger.h"
#include "modes/slot/SlotPanel.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

bool Shown(ModuleType type) { return ModuleManager::Instance().ModuleIsShow(type); }

engine::Status Expect(bool ok, const std::string& what) {
  if (ok) return engine::Status::Ok();
  return engine::Error{what};
}

engine::Status Startup(Tour& t) {
  // The startup screen with its bar part-way.
  t.Run(0.5f);
  if (!Shown(ModuleType::LoginPanel)) return engine::Error{"the startup screen did not show"};
  if (auto s = t.Shot("LoginPanel"); !s) return s;
  if (!t.WaitFor([] { return Shown(ModuleType::MainPanel); }))
    return engine::Error{"the hub did not open after the start-up chain"};
  return engine::Status::Ok();
}

engine::Status Hub(Tour& t) {
  t.Run(1.0f);  // the pop-ins and counters settle
  return t.Shot("MainPanel");
}

engine::Status Shop(Tour& t) {
  if (auto tapped = t.driver().Tap("Main/UICanvas/MainPanel/Body/Buttons/Shop"); !tapped) return tapped;
  if (!t.WaitFor([] { return Shown(ModuleType::ShopPanel); })) return engine::Error{"the shop did not open"};
  t.Run(0.5f);
  if (auto s = t.Shot("ShopPanel"); !s) return s;
  ModuleManager::Instance().Hide(ModuleType::ShopPanel);
  t.Run(0.3f);
  return engine::Status::Ok();
}

engine::Status SignIn(Tour& t) {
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

engine::Status Slot(Tour& t) {
  // A fresh account has no ready gift box yet: the machine is opened as a ready first box opens
  // it, and its spins are the ones a watched spin ad pays for.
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

engine::Status Dialogs(Tour& t) {
  ModuleManager::Instance().Show(ModuleType::AlertPanel,
                                 AlertData{"Tips", "Network error.\nPlease check your network connection.", nullptr, nullptr});
  t.Run(0.4f);
  if (auto s = t.Shot("AlertPanel"); !s) return s;
  ModuleManager::Instance().Hide(ModuleType::AlertPanel);
  t.Run(0.2f);
  ModuleManager::Instance().Show(ModuleType::LoadingPanel, true);
  t.Run(0.3f);
  if (auto s = t.Shot("LoadingPanel"); !s) return s;
  ModuleManager::Instance().Hide(ModuleType::LoadingPanel);
  PopMessageUtil::Instance().ShowSimpleItem("Advertising is not ready yet!", POPTYPE::normal, 1.5f);
  t.Run(0.4f);
  if (auto s = t.Shot("PopItem"); !s) return s;
  t.Run(1.5f);
  return Expect(!Shown(ModuleType::AlertPanel), "the alert stayed open");
}

}  // namespace

std::vector<Tour::NamedStep> Tour::Steps() {
  return {
      {"startup", Startup},
      {"hub", Hub},
      {"shop", Shop},
      {"sign-in", SignIn},
      {"slot", Slot},
      {"dialogs", Dialogs},
  };
}

}  // namespace pellumo
