/*
 * Collects the account for withdrawing a won prize and sends the request. OnShow keeps the ticket,
 * wires the buttons, swaps the ad card and calls CheckLogon, which sets the Facebook button from
 * the player's state and runs again when a login finishes. OnWithdraw checks the typed accounts
 * and the Facebook id, then hands the ticket to DollarWinController and hides the dialog on its
 * callback.
 */
#include "modes/draw/DollarWinCashOutConfirmPanel.h"

#include "cashout/WithdrawAccount.h"
#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/panels/ModuleManager.h"
#include "core/startup/SocialLoginFlow.h"
#include "core/state/PlayerStateManager.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InputField.h"
#include "host/AdMananger.h"
#include "modes/draw/DollarWinController.h"

namespace pellumo {

namespace {
constexpr const char* kLoginLabel = "Log in with Facebook";
}  // namespace

void DollarWinCashOutConfirmPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  amountText_ = Part<engine::Text>("baseUI/Content/Amount");
  account1_ = Part<engine::InputField>("baseUI/Content/Account1");
  account2_ = Part<engine::InputField>("baseUI/Content/Account2");
  fbBtn_ = Part<engine::Button>("baseUI/Content/FbBtn");
  fbNameText_ = Part<engine::Text>("baseUI/Content/FbBtn/Name");
  fbPicture_ = Part<engine::Image>("baseUI/Content/FbBtn/Picture");
  withdrawBtn_ = Part<engine::Button>("baseUI/Buttons/WithdrawBtn");
  closeBtn_ = Part<engine::Button>("baseUI/CloseBtn");
}

void DollarWinCashOutConfirmPanel::OnShow() {
  AppModule::OnShow();
  // Kept as a copy, because OnWithdraw needs the ticket long after this call.
  if (const auto* ticket = DataAs<wire::DollarWinItemData>()) ticket_ = *ticket;
  listeners.OnClick(closeBtn_, [this] { Hide(); });
  listeners.OnClick(fbBtn_, [this] { OnFbLogin(); });
  listeners.OnClick(withdrawBtn_, [this] { OnWithdraw(); });
  if (amountText_) amountText_->SetText(ticket_.bouns_unit + std::to_string(ticket_.bouns));
  auto& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_Withdraw, AdType::common_card);
  ads.ShowAd(AdName::PellumoGame_Withdrawclick, AdType::common_card, false, false);
  CheckLogon();
}

void DollarWinCashOutConfirmPanel::OnHide() {
  AppModule::OnHide();
  // Ends a picture load still under way, so that it does not go on behind a hidden dialog.
  pictureLoad_.Stop();
  AdMananger::Instance().HideAd(AdName::PellumoGame_Withdrawclick, AdType::common_card);
}

void DollarWinCashOutConfirmPanel::CheckLogon() {
  const PlayerStateManager& state = PlayerStateManager::Instance();
  if (!fbBtn_) return;
  // An id of 0 means no linked account: the button is made clickable and coloured again, since an
  // earlier call may have disabled it.
  if (state.FBId() == 0) {
    fbBtn_->SetInteractable(true);
    CommonUtil::SetGray(fbBtn_->node(), false, true);
    if (fbNameText_) fbNameText_->SetText(kLoginLabel);
    if (fbPicture_) fbPicture_->node()->SetActive(false);
    return;
  }
  // An empty name falls back to the user id, so user 42 shows as "UserId:42".
  if (fbNameText_) fbNameText_->SetText(state.FBName().empty() ? "UserId:" + std::to_string(state.UserId()) : state.FBName());
  if (fbPicture_) {
    fbPicture_->node()->SetActive(!state.FBPicture().empty());
    // CheckLogon can run more than once per showing; stopping the earlier load keeps two from
    // writing to the same image.
    pictureLoad_.Stop();
    if (!state.FBPicture().empty()) pictureLoad_ = CommonUtil::LoadImage(state.FBPicture(), fbPicture_, 50, 50);
  }
  // Linked: the button no longer reacts, but keeps its colours (its disabled tint is white).
  fbBtn_->SetInteractable(false);
}

void DollarWinCashOutConfirmPanel::OnFbLogin() {
  SocialLoginFlow::Start(node(), [this] { CheckLogon(); });
}

void DollarWinCashOutConfirmPanel::OnWithdraw() {
  const std::string first = account1_ ? account1_->text() : "";
  const std::string second = account2_ ? account2_->text() : "";
  const int64_t fbId = PlayerStateManager::Instance().FBId();
  // The checks and their alerts are the cash-out's, in the same order.
  if (const std::string refusal = CheckWithdrawAccount(first, second, fbId); !refusal.empty()) {
    ModuleManager::Instance().Show(ModuleType::AlertPanel, refusal);
    return;
  }
  // The answer may come after the panel's node is gone, so the callback tests this handle before
  // it touches the panel.
  engine::Handle<engine::Node> self(node());
  // Only the first account entry is sent; the second serves the check above.
  DollarWinController::Instance().WithDraw(ticket_, first, std::to_string(fbId), [this, self] {
    if (self) Hide();
  });
}

}  // namespace pellumo
