#pragma once

#include "core/panels/AppModule.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

// "Betting successful N coins", opened with the coins staked (int); confirm and close hide it.
//
// Template children: baseUI/Content/Message, baseUI/Buttons/OkBtn, baseUI/CloseBtn.
class DollarWinBetSuccessPanel : public AppModule {
 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  engine::Text* message_ = nullptr;
  engine::Button* okBtn_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
};

}  // namespace pellumo
