#pragma once

#include "core/panels/AlertData.h"
#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

// The alert dialog: a title, a message, a close button and an OK button. Its payload is an
// AlertData, or anything else, shown as the message under the title "Tips" with no callbacks.
// Template children: baseUI/Ribbon/Title, baseUI/Content/Message, baseUI/CloseBtn,
// baseUI/Buttons/OkBtn.
class AlertPanel : public AppModule {
 public:
  const std::string& shownTitle() const { return title_; }
  const std::string& shownMessage() const { return message_; }

 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  void OnCloseClick();
  void OnOkClick();

  engine::Text* titleText_ = nullptr;
  engine::Text* messageText_ = nullptr;
  engine::Button* closeButton_ = nullptr;
  engine::Button* okButton_ = nullptr;
  std::string title_, message_;
  Action onClose_, onOK_;
};

// The text form of an alert payload that is not AlertData.
std::string AlertPayloadText(const std::any& data);

}  // namespace pellumo
