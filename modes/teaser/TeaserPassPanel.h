#pragma once

#include "core/panels/AppModule.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

// The skip dialog: its price in lanterns (title "x" + teaserPassSpend) and the question. Skip
// asks the controller to skip the level when the player has the lanterns (the dialog stays until
// the skip's answer closes it), else opens the lantern top-up.
//
// Template parts: baseUI/closeBtn, baseUI/skipBtn, baseUI/title, baseUI/content.
class TeaserPassPanel : public AppModule {
 public:
  // "Skip the challenge will consume " + N + " tips, skip or not?"
  static std::string ContentText(int spend);

 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  void OnSkipClick();

  engine::Button* closeBtn_ = nullptr;
  engine::Button* skipBtn_ = nullptr;
  engine::Text* title_ = nullptr;
  engine::Text* content_ = nullptr;
};

}  // namespace pellumo
