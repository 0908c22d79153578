#pragma once

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"
#include "protocol/wire/SlotRecords.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace pellumo {

// The prize dialog of a slot spin, opened with the spin's SlotReward: the prize's icon
// ("icon_coin" for coins, "lantern_icon" for lanterns, "icon_energy" for energy) at its own size
// and "+" followed by the amount. The close button claims the prize as it is (is_double 0); the
// watch button claims it multiplied once its rewarded ad has played (is_double 1); its label says
// by how much, as the server's configuration gives it ("Claim x2"). Either way the dialog hides
// first, so a prize is claimed once from here.
//
// Template children: baseUI/Content/Icon, baseUI/Content/Amount, baseUI/CloseBtn,
// baseUI/Buttons/WatchBtn with its label WatchBtn/Label, and optionally baseUI/Buttons/ClaimBtn, a
// visible button that does what closing does.
class ReceiveSlotRewardAlertPanel : public AppModule {
 public:
  const wire::SlotReward& Reward() const { return reward_; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void OnClickCloseBtn();
  void OnClickWatchBtn();
  void OnAdCallback(const BaseEvent& evt);

  engine::Image* icon_ = nullptr;
  engine::Text* amount_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
  engine::Button* claimBtn_ = nullptr;  // optional: claims the plain reward as closing does
  engine::Button* watchBtn_ = nullptr;
  engine::Text* watchText_ = nullptr;
  engine::Node* rays_ = nullptr;
  wire::SlotReward reward_;
};

}  // namespace pellumo
