// The tour through the withdrawal flow (the tiers, the confirmation with a failed check and after
// the social login, the sharing invitation) and the hub's side menu and mail list.
#include <string>

#include "app/tour/TourSteps.h"
#include "engine/testing/TestDriver.h"
#include "engine/widgets/InputField.h"
#include "core/state/PlayerStateManager.h"
#include "protocol/HttpManager.h"

namespace pellumo::tour {

namespace {
const std::string kHub = "Main/UICanvas/MainPanel/";
const std::string kConfirm = "Main/UICanvas/CashOutConfirmPanel/baseUI/";
const std::string kSocial = "Main/HostLayer/FullScreen/SocialLogin/Box/";

engine::Status Tap(Tour& t, const std::string& path) { return t.driver().Tap(path); }

engine::Status CloseAlert(Tour& t) {
  t.Run(0.3f);
  if (auto tapped = Tap(t, "Main/UICanvas/AlertPanel/baseUI/Buttons/OkBtn"); !tapped) return tapped;
  t.Run(0.3f);
  return engine::Status::Ok();
}

// An alert left by an earlier step (a returning player's day differs from a new one's) is
// closed first, as a player would close it.
engine::Status CloseAlerts(Tour& t) {
  for (int i = 0; i < 3 && Shown(ModuleType::AlertPanel); ++i)
    if (auto closed = CloseAlert(t); !closed) return closed;
  return engine::Status::Ok();
}

engine::Status Type(Tour& t, const std::string& field, const std::string& text) {
  if (engine::Node* n = t.driver().Find(kConfirm + field))
    if (auto* input = n->GetComponent<engine::InputField>()) input->SetText("");
  return t.driver().TypeText(kConfirm + field, text);
}
}  // namespace

engine::Status CloseFlow(Tour& t);

engine::Status CashOutSteps(Tour& t) {
  if (auto closed = CloseAlerts(t); !closed) return closed;
  // The hub's coin counter is the way in while withdrawals are open.
  if (auto tapped = Tap(t, kHub + "TopBar/CoinCounter"); !tapped) return tapped;
  if (!t.WaitFor([] { return Shown(ModuleType::CashOutPanel); })) return engine::Error{"the withdrawal screen did not open"};
  t.Run(0.5f);
  if (auto s = t.Shot("CashOutPanel"); !s) return s;

  if (auto tapped = Tap(t, "Main/UICanvas/CashOutPanel/Tiers/Tier1"); !tapped) return tapped;
  if (!t.WaitFor([] { return Shown(ModuleType::CashOutConfirmPanel); })) return engine::Error{"the confirmation did not open"};
  t.Run(0.5f);
  if (auto typed = Type(t, "Content/AccountField", "mira@pellumo.test"); !typed) return typed;
  if (auto typed = Type(t, "Content/AgainField", "mira@pellumo.test"); !typed) return typed;
  t.Run(0.2f);
  if (auto s = t.Shot("CashOutConfirmPanel"); !s) return s;
  // Without a linked account the last check stops the withdrawal (a returning player's account
  // may be linked already: then the server answers, short of coins).
  const bool linked = PlayerStateManager::Instance().FBId() != 0;
  if (auto tapped = Tap(t, kConfirm + "Buttons/OkBtn"); !tapped) return tapped;
  t.WaitFor([] { return HttpManager::Instance().InFlight() == 0; });
  t.Run(0.4f);
  if (!Shown(ModuleType::AlertPanel)) return engine::Error{"the withdrawal's check did not alert"};
  if (auto s = t.Shot("CashOutConfirmPanel", "CashOutConfirmPanel_check"); !s) return s;
  if (auto closed = CloseAlerts(t); !closed) return closed;
  if (linked) {
    if (auto s = t.Shot("CashOutConfirmPanel", "CashOutConfirmPanel_linked"); !s) return s;
    return CloseFlow(t);
  }

  // The social login links an account; the button shows it.
  if (auto tapped = Tap(t, kConfirm + "Content/FbBtn"); !tapped) return tapped;
  t.Run(0.1f);
  if (auto typed = t.driver().TypeText(kSocial + "NameField", "Mira Okafor"); !typed) return typed;
  if (auto typed = t.driver().TypeText(kSocial + "EmailField", "mira@pellumo.test"); !typed) return typed;
  if (auto tapped = Tap(t, kSocial + "ContinueBtn"); !tapped) return tapped;
  t.WaitFor([] { return HttpManager::Instance().InFlight() == 0; });
  t.Run(1.8f);  // the "Login Success" toast passes
  if (auto s = t.Shot("CashOutConfirmPanel", "CashOutConfirmPanel_linked"); !s) return s;
  return CloseFlow(t);
}

// From the confirmation back to the tiers, the sharing invitation over them, and out.
engine::Status CloseFlow(Tour& t) {
  if (auto tapped = Tap(t, kConfirm + "CloseBtn"); !tapped) return tapped;
  t.WaitFor([] { return Shown(ModuleType::CashOutPanel); });
  t.Run(0.4f);

  // The invitation a paid withdrawal brings up over the tiers.
  ModuleManager::Instance().Show(ModuleType::CashOutSuccessPanel);
  t.Run(0.5f);
  if (auto s = t.Shot("CashOutSuccessPanel"); !s) return s;
  if (auto tapped = Tap(t, "Main/UICanvas/CashOutSuccessPanel/baseUI/CloseBtn"); !tapped) return tapped;
  t.Run(0.3f);
  if (auto tapped = Tap(t, "Main/UICanvas/CashOutPanel/Header/CloseBtn"); !tapped) return tapped;
  t.Run(0.3f);
  if (Shown(ModuleType::CashOutPanel)) return engine::Error{"the withdrawal screen did not close"};
  return engine::Status::Ok();
}

engine::Status MenuMailSteps(Tour& t) {
  if (auto closed = CloseAlerts(t); !closed) return closed;
  if (auto tapped = Tap(t, kHub + "Body/GiftBar/Avatar"); !tapped) return tapped;
  t.Run(0.5f);
  if (!Shown(ModuleType::LeftFloatPanel)) return engine::Error{"the side menu did not open"};
  if (auto s = t.Shot("LeftFloatPanel"); !s) return s;
  if (auto tapped = Tap(t, "Main/UICanvas/LeftFloatPanel/Body/CloseBtn"); !tapped) return tapped;
  t.Run(0.4f);

  if (auto tapped = Tap(t, kHub + "Body/Buttons/Mail"); !tapped) return tapped;
  if (!t.WaitFor([] { return Shown(ModuleType::MailPanel); })) return engine::Error{"the mail list did not open"};
  t.Run(0.5f);
  if (auto s = t.Shot("MailPanel"); !s) return s;
  if (auto tapped = Tap(t, "Main/UICanvas/MailPanel/Header/CloseBtn"); !tapped) return tapped;
  t.Run(0.3f);
  return engine::Status::Ok();
}

}  // namespace pellumo::tour
