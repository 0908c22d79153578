#pragma once

#include <string>

#include "core/panels/AppModule.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace pellumo {

// The side menu, sliding in from the left over the hub: the player's name and answer success
// rate, the sound and vibration switches, the social login entry (only without a linked account
// and while withdrawals are open), the withdrawal entry (while withdrawals are open), contact,
// the rules and privacy pages (settings), and the version label, whose third tap after opening
// the menu opens the debug log and shows the user id and the debug flag.
//
// While it shows, the home card (and the slot card, over the slot machine) is hidden; on hide the
// home card returns unless the slot machine or the withdrawal screen is open, and the slot card
// returns over the slot machine.
//
// Template fields: body (the sliding node), closeBtn, soundBtn, shockBtn, loginBtn, withdrawBtn,
// contactBtn, rulesBtn, privacyBtn, versionBtn (Button), nameText, rateText, versionText (Text),
// soundImage, shockImage (Image, showing "leftFloatToggleBtnOn" or "leftFloatToggleBtnOff").
class LeftFloatPanel : public AppModule {
 public:
  static constexpr float kSlideSeconds = 0.2f;
  static constexpr float kHiddenX = -500;
  static constexpr const char* kToggleOn = "Texture/leftFloatToggleBtnOn";
  static constexpr const char* kToggleOff = "Texture/leftFloatToggleBtnOff";

  // Taps on the version label since the menu opened.
  int clickVersion = 0;

  // "75%" for 3 right and 1 wrong; "0%" without right answers.
  static std::string SuccessRate(int success, int failed);

  void OnClose();
  void OnSound();
  void OnShock();
  void OnLogin();
  void OnWithdraw();
  void OnContact();
  void OnRules();
  void OnPrivacy();
  void OnVersion();

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void ShowProfile();
  void ShowSwitches();
  void OnAvatarChanged(const BaseEvent& evt);

  engine::Node* body_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
  engine::Button* soundBtn_ = nullptr;
  engine::Button* shockBtn_ = nullptr;
  engine::Button* loginBtn_ = nullptr;
  engine::Button* withdrawBtn_ = nullptr;
  engine::Button* contactBtn_ = nullptr;
  engine::Button* rulesBtn_ = nullptr;
  engine::Button* privacyBtn_ = nullptr;
  engine::Button* versionBtn_ = nullptr;
  engine::Text* nameText_ = nullptr;
  engine::Text* rateText_ = nullptr;
  engine::Text* versionText_ = nullptr;
  engine::Image* soundImage_ = nullptr;
  engine::Image* shockImage_ = nullptr;
  bool closing_ = false;
};

}  // namespace pellumo
