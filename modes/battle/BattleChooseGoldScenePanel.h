#pragma once

#include <array>

#include "core/panels/AppModule.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

// The gold match chooser: the three gold scenes with their coin fees. A scene's number is the
// digit at position 5 of its entry's name ("scene1" to "scene3"); choosing one closes the
// dialog and starts that scene's match (the server charges the fee, or refuses it).
//
// Template (UI/BattleChooseGoldScenePanel): the dialog frame with baseUI/CloseBtn and
// baseUI/Content/scene1..scene3, each a button with its fee in Stake/Price.
class BattleChooseGoldScenePanel : public AppModule {
 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  void OnSceneClick(engine::Button* entry);

  engine::Button* closeBtn_ = nullptr;
  std::array<engine::Button*, 3> scenes_{};
  std::array<engine::Text*, 3> prices_{};
};

}  // namespace pellumo
