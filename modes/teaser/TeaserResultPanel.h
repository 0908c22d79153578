#pragma once

#include "core/panels/AppModule.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

// The result dialog, one second after a level is solved: the level's conclusion and its coins
// ("+" and the level table's reward). Next claims the reward and stays until it is paid; double
// plays the doubling ad and, once it has been watched, closes and claims the reward doubled. An
// ad that fails or is left early leaves the dialog as it was. The close button is hidden when
// the dialog is made; a template that shows it again gets a close that pays nothing and goes back
// to the level list.
//
// Template parts: baseUI/conclusion, baseUI/rewardGroup/rewardText, baseUI/nextBtn,
// baseUI/doubleBtn, baseUI/closeBtn.
class TeaserResultPanel : public AppModule {
 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  void OnNextClick();
  void OnDoubleClick();
  void OnCloseClick();
  void OnAdDisplaySuccess(const BaseEvent& evt);

  engine::Text* conclusion_ = nullptr;
  engine::Text* rewardText_ = nullptr;
  engine::Button* nextBtn_ = nullptr;
  engine::Button* doubleBtn_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
};

}  // namespace pellumo
