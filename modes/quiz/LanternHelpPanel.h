#pragma once

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"

namespace engine {
class Button;
}

namespace pellumo {

// A fixed page about lanterns, opened from the quiz screen's help prop. Its close button and
// its "Got it" button hide it.
//
// Template (UI/LanternHelpPanel): the dialog frame with baseUI/CloseBtn and
// baseUI/Content/OkBtn.
class LanternHelpPanel : public AppModule {
 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  engine::Button* closeBtn_ = nullptr;
  engine::Button* okBtn_ = nullptr;
};

}  // namespace pellumo
