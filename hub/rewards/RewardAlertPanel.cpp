/*
 * Fills the reward dialog from its payload and holds the payload's action until the player
 * collects or closes. Each show replaces the texts and the stored action, then wires the buttons.
 * Closing drops the action, while collecting moves it out first and runs it after the dialog is
 * told to hide.
 */
#include "hub/rewards/RewardAlertPanel.h"

#include "core/boot/Debug.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/Button.h"

namespace pellumo {

void RewardAlertPanel::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("contentText", contentText_);
  reader.ReadRef("coinText", coinText_);
  reader.ReadRef("closeBtn", closeBtn_);
  reader.ReadRef("collectBtn", collectBtn_);
}

void RewardAlertPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  if (!contentText_ || !coinText_ || !closeBtn_ || !collectBtn_)
    Debug::LogError("RewardAlertPanel on " + node()->Path() + ": contentText, coinText, closeBtn and collectBtn are required");
}

void RewardAlertPanel::OnShow() {
  AppModule::OnShow();
  const RewardAlertData* reward = DataAs<RewardAlertData>();
  // Works on a copy, with a default payload standing in for a missing one, so the lines below need
  // no null checks on it.
  const RewardAlertData shown = reward ? *reward : RewardAlertData{};
  onClick_ = shown.onClick;
  if (coinText_) coinText_->SetText("x" + std::to_string(shown.coinCount));
  if (contentText_) contentText_->SetText(shown.content);
  listeners.OnClick(closeBtn_, [this] { Hide(); });
  listeners.OnClick(collectBtn_, [this] { OnCollect(); });
}

void RewardAlertPanel::OnHide() {
  AppModule::OnHide();
  // Closing without collecting must discard the reward's action. On collect it is already held in
  // a local variable, so clearing it here loses nothing.
  onClick_ = nullptr;
}

void RewardAlertPanel::OnCollect() {
  // Taken before hiding, and cleared, so the action runs once even if it shows the dialog again.
  Action action = std::move(onClick_);
  onClick_ = nullptr;
  Hide();
  if (action) action();
}

}  // namespace pellumo
