#include "core/panels/AlertPanel.h"

#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"

namespace pellumo {

std::string AlertPayloadText(const std::any& data) {
  if (!data.has_value()) return "";
  if (const auto* s = std::any_cast<std::string>(&data)) return *s;
  if (const auto* c = std::any_cast<const char*>(&data)) return *c ? *c : "";
  if (const auto* i = std::any_cast<int>(&data)) return std::to_string(*i);
  if (const auto* b = std::any_cast<bool>(&data)) return *b ? "True" : "False";
  return "";
}

void AlertPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  titleText_ = Part<engine::Text>("baseUI/Ribbon/Title");
  messageText_ = Part<engine::Text>("baseUI/Content/Message");
  closeButton_ = Part<engine::Button>("baseUI/CloseBtn");
  okButton_ = Part<engine::Button>("baseUI/Buttons/OkBtn");
}

void AlertPanel::OnShow() {
  AppModule::OnShow();
  listeners.OnClick(closeButton_, [this] { OnCloseClick(); });
  listeners.OnClick(okButton_, [this] { OnOkClick(); });
  if (const AlertData* alert = DataAs<AlertData>()) {
    title_ = alert->title;
    message_ = alert->msg;
    onClose_ = alert->onClose;
    onOK_ = alert->onOK;
  } else {
    title_ = "Tips";
    message_ = AlertPayloadText(data);
    onClose_ = nullptr;
    onOK_ = nullptr;
  }
  if (titleText_) titleText_->SetText(title_);
  if (messageText_) messageText_->SetText(message_);
}

void AlertPanel::OnCloseClick() {
  Action action = onClose_;
  Hide();
  if (action) action();
}

void AlertPanel::OnOkClick() {
  Action action = onOK_;
  Hide();
  if (action) action();
}

}  // namespace pellumo
