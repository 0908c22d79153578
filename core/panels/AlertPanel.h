#pragma once

#include <deque>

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
//
// No alert is lost: one asked for while another is visible waits behind it and is shown the
// frame after the visible one has gone (after that one's button action ran), so a network
// alert always gets the chance to dispatch its reset. An alert with the title and message of
// the visible one or of one already waiting is shown only once (two requests failing together
// show one network alert, whose buttons reset once).
//
// Template children: baseUI/Ribbon/Title, baseUI/Content/Message, baseUI/CloseBtn,
// baseUI/Buttons/OkBtn.
class AlertPanel : public AppModule {
 public:
  void Show(std::any obj, bool isRequestServer) override;

  const std::string& shownTitle() const { return title_; }
  const std::string& shownMessage() const { return message_; }
  // Alerts waiting behind the visible one.
  size_t waiting() const { return waiting_.size(); }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void OnCloseClick();
  void OnOkClick();
  // Shows the first waiting alert if no alert is visible.
  void ShowWaiting();

  engine::Text* titleText_ = nullptr;
  engine::Text* messageText_ = nullptr;
  engine::Button* closeButton_ = nullptr;
  engine::Button* okButton_ = nullptr;
  std::string title_, message_;
  Action onClose_, onOK_;
  std::deque<std::any> waiting_;
};

// The text form of an alert payload that is not AlertData.
std::string AlertPayloadText(const std::any& data);

}  // namespace pellumo
