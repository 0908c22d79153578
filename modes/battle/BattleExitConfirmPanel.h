#pragma once

#include "core/panels/AppModule.h"

namespace engine {
class Button;
}

namespace pellumo {

// Asks whether to leave a battle while answering: leaving (confirm) raises ABANDON_BATTLE, and
// the server ends the battle as lost; staying (cancel) only closes the question.
//
// Template (UI/BattleExitConfirmPanel): Card/Buttons/ConfirmBtn, Card/Buttons/CancelBtn.
class BattleExitConfirmPanel : public AppModule {
 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  engine::Button* confirmBtn_ = nullptr;
  engine::Button* cancelBtn_ = nullptr;
};

}  // namespace pellumo
