/*
 * Connects the login dialog's widgets to the bound DesktopSocialSdk: Continue, or submitting the
 * e-mail field, passes both texts to SubmitLogin and puts the text it returns on the error line,
 * while Cancel calls CancelLogin.
 */
#include "host/desktop/SocialLoginDialog.h"

#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InputField.h"
#include "host/desktop/DesktopSocialSdk.h"

namespace pellumo {

void SocialLoginDialog::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("nameField", nameField_);
  reader.ReadRef("emailField", emailField_);
  reader.ReadRef("continueButton", continueButton_);
  reader.ReadRef("cancelButton", cancelButton_);
  reader.ReadRef("errorText", errorText_);
}

void SocialLoginDialog::Start() {
  if (errorText_) errorText_->SetText("");
  if (continueButton_) continueButton_->onClick.Add([this] { OnContinue(); });
  if (emailField_) emailField_->onSubmit.Add([this](const std::string&) { OnContinue(); });
  if (cancelButton_) {
    // sdk_ is read at the click, so Bind may come before or after Start; while unbound, the click
    // does nothing.
    cancelButton_->onClick.Add([this] {
      if (sdk_) sdk_->CancelLogin();
    });
  }
  if (nameField_) nameField_->ActivateInputField();
}

void SocialLoginDialog::OnContinue() {
  if (!sdk_) return;
  const std::string problem =
      sdk_->SubmitLogin(nameField_ ? nameField_->text() : std::string(), emailField_ ? emailField_->text() : std::string());
  if (errorText_) errorText_->SetText(problem);
}

}  // namespace pellumo
