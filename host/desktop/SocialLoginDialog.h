#pragma once

#include "engine/scene/Component.h"

namespace engine {
class Button;
class InputField;
class Text;
}  // namespace engine

namespace pellumo {

class DesktopSocialSdk;

// The desktop social login (template "Host/SocialLogin"): a name and an e-mail field, Continue
// and Cancel. A refused entry shows why under the fields and leaves the dialog open.
//
// Template fields: nameField, emailField (InputField), continueButton, cancelButton (Button),
// errorText (Text).
class SocialLoginDialog : public engine::Component {
 public:
  void Bind(DesktopSocialSdk* sdk) { sdk_ = sdk; }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Start() override;

 private:
  void OnContinue();

  DesktopSocialSdk* sdk_ = nullptr;
  engine::InputField* nameField_ = nullptr;
  engine::InputField* emailField_ = nullptr;
  engine::Button* continueButton_ = nullptr;
  engine::Button* cancelButton_ = nullptr;
  engine::Text* errorText_ = nullptr;
};

}  // namespace pellumo
