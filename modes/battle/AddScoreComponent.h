#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class Text;
}

namespace pellumo {

// The floating "+N" of a scoring answer on the battle screen: made from Component/AddScore on
// the UI layer beside the scorer's card (the player's at the left in #04D2DA, the opponent's at
// the right in #FF2B33); half a second later it rises 130 units over a second, fading out over
// its last half second, and then it is destroyed.
class AddScoreComponent : public engine::Component {
 public:
  static constexpr const char* kTemplate = "Component/AddScore";
  // Where the label starts (UI layer units) and how far it rises.
  static constexpr float kSelfX = -233, kOtherX = 233, kStartY = 330, kRise = 130;

  // Makes one label; null when the game has no UI layer or the template is missing.
  static AddScoreComponent* Show(bool isSelf, int addScores);

  engine::Text* text() const { return text_; }

 protected:
  void Start() override;

 private:
  engine::Routine Leave();

  engine::Text* text_ = nullptr;
};

}  // namespace pellumo
