#pragma once

#include "core/panels/AppModule.h"

namespace engine {
class Button;
}

namespace pellumo {

// The dialog a stake above the player's coins opens instead of the stake. Its close button (and
// its OK button) hide it.
//
// Template children: baseUI/CloseBtn, baseUI/Buttons/OkBtn.
class DollarWinCoinNotEnoughPanel : public AppModule {
 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  void Close();
  engine::Button* closeBtn_ = nullptr;
  engine::Button* okBtn_ = nullptr;
};

}  // namespace pellumo
