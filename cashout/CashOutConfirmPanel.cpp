/*
 * Confirms a chosen withdrawal: shows the amount, takes the account entry and sends the request.
 * OnShow wires the buttons and the CASH_OUT listener, then CheckLogon draws the login state.
 * OnWithdraw only checks and sends; the cached coins change later, in OnCashOut, when the event
 * arrives. The tier comes from the panel's own data through tier(), which each step reads again
 * and tests for null.
 */
#include "cashout/CashOutConfirmPanel.h"

#include "cashout/CashItem.h"
#include "cashout/WithdrawAccount.h"
#include "core/boot/Debug.h"
#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/ModuleManager.h"
#include "core/startup/SocialLoginFlow.h"
#include "core/state/PlayerStateManager.h"
#include "core/util/CommonUtil.h"
#include "core/util/Constant.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InputField.h"
#include "host/AdMananger.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {
constexpr const char* kLoginLabel = "Log in with Facebook";
constexpr int kPictureSize = 50;
}  // namespace

void CashOutConfirmPanel::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("amountText", amountText_);
  reader.ReadRef("nameText", nameText_);
  reader.ReadRef("accountField", accountField_);
  reader.ReadRef("againField", againField_);
  reader.ReadRef("fbBtn", fbBtn_);
  reader.ReadRef("withdrawBtn", withdrawBtn_);
  reader.ReadRef("closeBtn", closeBtn_);
  reader.ReadRef("picture", picture_);
}

void CashOutConfirmPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  // A missing reference is logged but does not stop the panel.
  if (!amountText_ || !nameText_ || !accountField_ || !againField_ || !fbBtn_ || !withdrawBtn_ || !closeBtn_ ||
      !picture_)
    Debug::LogError("CashOutConfirmPanel on " + node()->Path() +
                    ": amountText, nameText, accountField, againField, fbBtn, withdrawBtn, closeBtn and picture are "
                    "required");
}

void CashOutConfirmPanel::OnShow() {
  AppModule::OnShow();
  if (!withdrawBtn_) return;
  listeners.OnClick(closeBtn_, [this] { OnBack(); });
  listeners.OnClick(fbBtn_, [this] { OnFbLogin(); });
  listeners.OnClick(withdrawBtn_, [this] { OnWithdraw(); });
  if (const wire::CashOutItem* item = tier()) amountText_->SetText(CashItem::MoneyText(*item));
  // Registered on show, before Withdraw can be tapped, so the answer to this dialog's request
  // finds its handler.
  listeners.Listen(HttpManager::Instance(), EventType::CASH_OUT, EventListener::Of(this, &CashOutConfirmPanel::OnCashOut));
  auto& ads = AdMananger::Instance();
  // Takes down the card that CashOutPanel showed; that panel leaves it up when a tier is chosen.
  ads.HideAd(AdName::PellumoGame_Withdraw, AdType::common_card);
  ads.ShowAd(AdName::PellumoGame_Withdrawclick, AdType::common_card, false, false);
  CheckLogon();
}

void CashOutConfirmPanel::OnHide() {
  AppModule::OnHide();
  // Ends a picture download that may still be running, so it does not go on for a hidden dialog.
  pictureLoad_.Stop();
  AdMananger::Instance().HideAd(AdName::PellumoGame_Withdrawclick, AdType::common_card);
}

// Draws the login button from the player's current state. It can run repeatedly: on each show and
// again when the login flow calls back, so both branches set the button, the name and the
// picture's visibility.
void CashOutConfirmPanel::CheckLogon() {
  if (!fbBtn_) return;
  const auto& player = PlayerStateManager::Instance();
  if (player.FBId() == 0) {
    fbBtn_->SetInteractable(true);
    nameText_->SetText(kLoginLabel);
    picture_->node()->SetActive(false);
    return;
  }
  // With an empty name and user id 42 the text is "UserId:42".
  nameText_->SetText(player.FBName().empty() ? "UserId:" + std::to_string(player.UserId()) : player.FBName());
  picture_->node()->SetActive(!player.FBPicture().empty());
  if (!player.FBPicture().empty()) {
    // The earlier load is stopped first, so two loads do not compete for the same image.
    pictureLoad_.Stop();
    pictureLoad_ = CommonUtil::LoadImage(player.FBPicture(), picture_, kPictureSize, kPictureSize);
  }
  // Disabled, but drawn as it is (the template gives it no disabled tint): the linked account
  // is shown, not an unavailable control.
  fbBtn_->SetInteractable(false);
}

void CashOutConfirmPanel::OnFbLogin() {
  SocialLoginFlow::Start(node(), [this] { CheckLogon(); });
}

void CashOutConfirmPanel::OnWithdraw() {
  const wire::CashOutItem* item = tier();
  if (!item || !accountField_) return;
  const auto& player = PlayerStateManager::Instance();
  // An empty result means that the entry passed. Otherwise the text goes straight into the alert,
  // and the dialog stays open so that the entry can be corrected.
  const std::string refusal = CheckWithdrawAccount(accountField_->text(), againField_->text(), player.FBId());
  if (!refusal.empty()) {
    ModuleManager::Instance().Show(ModuleType::AlertPanel, refusal);
    return;
  }
  NativeCallUtil::Instance().ReportEvent(Category::Withdraw, EventName::ga_withdraw_withdraw, ReportEventType::tab);
  HttpManager::Instance().RequestCashOut(accountField_->text(), std::to_string(player.FBId()), item->cash, item->cost);
}

void CashOutConfirmPanel::OnCashOut(const BaseEvent&) {
  const wire::CashOutItem* item = tier();
  auto& http = HttpManager::Instance();
  // Adjusts only the cached balance, and only when both the config and the tier exist: 500 coins
  // and a cost of 200 leave 300.
  if (wire::ConfigData* config = http.ConfigData(); config && item) config->coin -= item->cost;
  // Sent after the subtraction, so listeners that read the cached coins see the new balance.
  http.DispatchEvent(EventType::UPDATE_COIN);
  ModuleManager::Instance().Show(ModuleType::AlertPanel, std::string(Constant::CASH_OUT_SUCCESS));
  AdMananger::Instance().ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
  Hide();
}

// Unlike the path after a successful request, which just hides the dialog, going back opens
// CashOutPanel again.
void CashOutConfirmPanel::OnBack() {
  Hide();
  ModuleManager::Instance().Show(ModuleType::CashOutPanel, {}, true);
}

}  // namespace pellumo
