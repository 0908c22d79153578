#pragma once

#include "core/panels/AppModule.h"

namespace engine {
class Button;
}

namespace pellumo {

// The battle rules, a fixed page of the template. Its close button and "Got it" hide it.
//
// Template (UI/PkHelpPanel): the dialog frame with baseUI/CloseBtn and baseUI/Content/OkBtn.
class PkHelpPanel : public AppModule {
 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  engine::Button* closeBtn_ = nullptr;
  engine::Button* okBtn_ = nullptr;
};

}  // namespace pellumo
