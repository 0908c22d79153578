/*
 * Shows one alert at a time and keeps the others in waiting_. Show either passes a payload to the
 * base or queues it, OnShow copies it into the fields, and a button hides the panel before running
 * its action. OnHide then schedules ShowWaiting, which sends the next payload back through
 * ModuleManager.
 */
#include "core/panels/AlertPanel.h"

#include <utility>

#include "core/boot/Main.h"
#include "core/panels/ModuleManager.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"

namespace pellumo {

// any_cast matches the exact stored type, so each supported type needs its own test; a null C
// string, an empty payload or an unlisted type such as double gives "".
std::string AlertPayloadText(const std::any& data) {
  if (!data.has_value()) return "";
  if (const auto* s = std::any_cast<std::string>(&data)) return *s;
  if (const auto* c = std::any_cast<const char*>(&data)) return *c ? *c : "";
  if (const auto* i = std::any_cast<int>(&data)) return std::to_string(*i);
  if (const auto* b = std::any_cast<bool>(&data)) return *b ? "True" : "False";
  return "";
}

namespace {

// The title and message an alert payload shows.
std::pair<std::string, std::string> Shows(const std::any& data) {
  if (const auto* alert = std::any_cast<AlertData>(&data)) return {alert->title, alert->msg};
  return {"Tips", AlertPayloadText(data)};
}

}  // namespace

void AlertPanel::Show(std::any obj, bool isRequestServer) {
  if (isHide) {
    AppModule::Show(std::move(obj), isRequestServer);
    return;
  }
  const auto shows = Shows(obj);
  // While the panel is visible, title_ and message_ hold what OnShow put there. Only the texts are
  // compared, so a duplicate with different callbacks is dropped together with them.
  if (shows == std::pair{title_, message_}) return;
  for (const std::any& queued : waiting_)
    if (Shows(queued) == shows) return;
  waiting_.push_back(std::move(obj));
}

void AlertPanel::OnHide() {
  AppModule::OnHide();
  // Next frame, so the button's action (run right after the hide) comes first.
  if (!waiting_.empty())
    if (Main* main = Main::Instance()) main->RunInNextFrame(Action::Of(this, &AlertPanel::ShowWaiting));
}

void AlertPanel::ShowWaiting() {
  // The button's action may have opened another alert since the hide. The queue is then left
  // alone, and that alert's own OnHide schedules this again.
  if (!isHide || waiting_.empty()) return;
  std::any next = std::move(waiting_.front());
  waiting_.pop_front();
  ModuleManager::Instance().Show(ModuleType::AlertPanel, std::move(next));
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
  // Bound on every show because the base Hide releases all of listeners.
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
    // Clears the previous alert's actions, which would otherwise run for a plain-text alert.
    onClose_ = nullptr;
    onOK_ = nullptr;
  }
  if (titleText_) titleText_->SetText(title_);
  if (messageText_) messageText_->SetText(message_);
}

void AlertPanel::OnCloseClick() {
  // Works on a copy, since the action may show a new alert, and OnShow would then overwrite
  // onClose_ while it runs. Hiding first lets such an alert appear at once instead of being
  // queued.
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
