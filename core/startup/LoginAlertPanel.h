#pragma once

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"

namespace engine {
class Button;
}

namespace pellumo {

// The dialog that links a social account: log in with read permissions, read the profile, keep
// it, and send the login again with the new identity. Opened from the hub's side menu.
// Template children: baseUI/closeBtn, baseUI/fbLoginBtn.
class LoginAlertPanel : public AppModule {
 public:
  void OnLoginClick();
  // The profile answer of the Graph request (a JSON object as text); public for tests.
  void OnProfile(const std::string& json);

 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  engine::Button* closeBtn_ = nullptr;
  engine::Button* loginBtn_ = nullptr;
};

}  // namespace pellumo
