#pragma once

#include "core/panels/AppModule.h"
#include "engine/routine/Routine.h"
#include "protocol/wire/DrawRecords.h"

namespace engine {
class Button;
class Image;
class InputField;
class Text;
}  // namespace engine

namespace pellumo {

// Withdrawing a won prize, opened with the ticket: the prize (unit and amount), the PayPal
// account twice, and the Facebook button (log in through SocialLoginFlow, or the linked name and
// picture). Withdraw runs the cash-out's account checks in their order (CheckWithdrawAccount,
// each failure an alert), then sends DOLLAR_WIN_WITH_DRAW with the ticket's win_id; the answer
// hides the dialog and shows "Submit Suceesfully. Please Wait for Review.". Close only hides it.
//
// Template children: baseUI/Content/Amount, baseUI/Content/Account1, baseUI/Content/Account2
// (InputFields), baseUI/Content/FbBtn with Name (Text) and Picture (Image),
// baseUI/Buttons/WithdrawBtn, baseUI/CloseBtn.
class DollarWinCashOutConfirmPanel : public AppModule {
 public:
  const wire::DollarWinItemData& ticket() const { return ticket_; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void CheckLogon();
  void OnFbLogin();
  void OnWithdraw();

  engine::Text* amountText_ = nullptr;
  engine::InputField* account1_ = nullptr;
  engine::InputField* account2_ = nullptr;
  engine::Button* fbBtn_ = nullptr;
  engine::Text* fbNameText_ = nullptr;
  engine::Image* fbPicture_ = nullptr;
  engine::Button* withdrawBtn_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
  engine::RoutineHandle pictureLoad_;
  wire::DollarWinItemData ticket_;
};

}  // namespace pellumo
