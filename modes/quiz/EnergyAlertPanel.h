#pragma once

#include "modes/quiz/EnergyAlertData.h"
#include "modes/quiz/TopUpDialog.h"

namespace pellumo {

// The energy top-up, opened with an EnergyAlertData (or its Action alone) by the hub's quiz
// button when the player lacks the energy of a game: a free pack for the ad
// PellumoGame_Buyenergy while ad_energy_reward has ads left today, or the "energy_10" pack for
// coins. Once energy has
// arrived it closes and runs the opener's onAdSuccess, at most once per showing. It shows the
// PellumoGame_Getpower card while open; on closing it gives the screen underneath its own card
// back (the slot screen's, else the hub's).
//
// Template: the top-up dialog's, plus baseUI/Content/Status (an EnergyComponent showing the
// player's energy and the time to the next point).
class EnergyAlertPanel : public TopUpDialog {
 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;
  void OnWatchClick() override;
  void OnBuyClick() override;

 private:
  void OnAdDisplaySuccess(const BaseEvent& evt);
  void OnAdReward(const BaseEvent& evt);
  void OnShopBuy(const BaseEvent& evt);
  void OnEnergyArrived();

  Action onAdSuccess_;
};

}  // namespace pellumo
