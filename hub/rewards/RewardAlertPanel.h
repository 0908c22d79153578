#pragma once

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"
#include "hub/rewards/RewardAlertData.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

// The reward dialog: a text, "x" and the coin amount, a close button that only closes and a
// collect button that closes and then runs the payload's action once. Opened with a
// RewardAlertData (anything else shows an empty text and x0 with no action).
//
// Template fields: contentText (Text of the message), coinText (Text of the amount), closeBtn,
// collectBtn (Buttons).
class RewardAlertPanel : public AppModule {
 public:
  void Deserialize(engine::FieldReader& reader) override;

  // The action kept for the collect button (empty once it ran or the dialog closed).
  bool HasPendingAction() const { return static_cast<bool>(onClick_); }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void OnCollect();

  engine::Text* contentText_ = nullptr;
  engine::Text* coinText_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
  engine::Button* collectBtn_ = nullptr;
  Action onClick_;
};

}  // namespace pellumo
