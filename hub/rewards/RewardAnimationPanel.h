#pragma once

#include <string>

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"
#include "protocol/RewardTypes.h"

namespace engine {
class ClipPlayer;
class Node;
}  // namespace engine

namespace pellumo {

// The full-screen reward animation: coins, lanterns or energy burst from the middle of the
// screen and fly into their counter. Opened with a RewardAnimationType; plays the clip named by
// its display text ("coin", "lantern", "energy") once, at 0.8 of normal speed for coins and at
// normal speed otherwise, and hides itself when the clip completes. While it plays, further
// requests to show it are dropped by the panel manager. Without a type (or with a clip missing)
// it hides at once rather than stay on screen.
//
// Where the pieces fly: each clip flies to a target node of the template, which the panel moves,
// before playing, onto the top-most RewardFlightTarget of that kind on screen (when there is one).
// The animation takes no input: the screens under it keep working.
//
// Template fields: player (the ClipPlayer; default the panel's own node's), coinTarget,
// lanternTarget, energyTarget (nodes the clips fly to).
class RewardAnimationPanel : public AppModule {
 public:
  void Deserialize(engine::FieldReader& reader) override;

  // The clip started by the last show ("" when none), and the time scale it was given.
  const std::string& playedClip() const { return playedClip_; }
  float playedTimeScale() const { return playedTimeScale_; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  engine::Node* TargetOf(RewardAnimationType type) const;
  // Moves the clip's target onto the top-most flight target of that kind on screen.
  void AimAt(RewardAnimationType type);
  void OnClipComplete();
  void HideSoon();

  engine::ClipPlayer* player_ = nullptr;
  engine::Node* coinTarget_ = nullptr;
  engine::Node* lanternTarget_ = nullptr;
  engine::Node* energyTarget_ = nullptr;
  std::string playedClip_;
  float playedTimeScale_ = 1;
};

}  // namespace pellumo
