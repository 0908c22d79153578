#pragma once

#include "modes/quiz/TopUpDialog.h"

namespace pellumo {

// The lantern top-up, opened with no data by a lantern prop that needs more lanterns than the
// player has (quiz and teaser screens): a free pack for the ad PellumoGame_Buypops while
// not_enough_prop_reward has ads left today, or the "hints_10" pack for coins. Closes itself
// once the lanterns have arrived. Its pack label keeps the size read when it was first made.
class LanternAlertPanel : public TopUpDialog {
 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnWatchClick() override;
  void OnBuyClick() override;

 private:
  void OnAdDisplaySuccess(const BaseEvent& evt);
  void OnAdReward(const BaseEvent& evt);
  void OnShopBuy(const BaseEvent& evt);
};

}  // namespace pellumo
