#pragma once

#include "core/panels/AppModule.h"
#include "engine/routine/Routine.h"
#include "protocol/wire/CashOutRecords.h"

namespace engine {
class Button;
class Image;
class InputField;
class Text;
}  // namespace engine

namespace pellumo {

// The withdrawal confirmation, opened with the chosen tier (a wire::CashOutItem): the amount,
// the payout account typed twice, and the social-login button. Withdraw runs the account checks
// in their order (CheckWithdrawAccount), each failure an alert, and sends CASH_OUT; its answer
// takes the tier's cost from the cached coins, shows "Submit Suceesfully. Please Wait for
// Review." and closes the dialog. A refused CASH_OUT changes nothing here (the pipeline shows the
// server's text). Close goes back to the withdrawal screen.
//
// Template fields: amountText, nameText (Text), accountField, againField (InputField), fbBtn,
// withdrawBtn, closeBtn (Button), picture (Image, the linked account's picture).
class CashOutConfirmPanel : public AppModule {
 public:
  // The button without a linked account: enabled, in colour, inviting the login. With one: the
  // account's name (or "UserId:" and the game's user id when the name is empty) and its picture,
  // disabled but not greyed.
  void CheckLogon();
  void OnFbLogin();
  void OnWithdraw();
  void OnBack();
  const wire::CashOutItem* tier() const { return DataAs<wire::CashOutItem>(); }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void OnCashOut(const BaseEvent& evt);

  engine::Text* amountText_ = nullptr;
  engine::Text* nameText_ = nullptr;
  engine::InputField* accountField_ = nullptr;
  engine::InputField* againField_ = nullptr;
  engine::Button* fbBtn_ = nullptr;
  engine::Button* withdrawBtn_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
  engine::Image* picture_ = nullptr;
  engine::RoutineHandle pictureLoad_;
};

}  // namespace pellumo
