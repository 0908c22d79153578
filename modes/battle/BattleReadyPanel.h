#pragma once

#include "core/panels/AppModule.h"
#include "engine/routine/Routine.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace pellumo {

class BattleReadyPlayerComponent;

// The versus screen between the match and the first question: the player's card slides in from
// the left at the top, the opponent's from the right at the bottom (0.5 s, ease-out-back); the
// VS emblem lands after 0.5 s (scale 8 to 1 in 1 s, ease-out-bounce), 2 s after that blows away
// (scale 8, fading, 0.5 s); 3 s after the screen opened the controller is told the player is ready (readyToGo 0).
//
// Template (UI/BattleReadyPanel): Self and Other (BattleReadyPlayerComponent), Vs (Image).
class BattleReadyPanel : public AppModule {
 public:
  static constexpr float kCardX = 356, kCardY = 280;

  BattleReadyPlayerComponent* self() const { return self_; }
  BattleReadyPlayerComponent* other() const { return other_; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  engine::Routine Entrance();

  BattleReadyPlayerComponent* self_ = nullptr;
  BattleReadyPlayerComponent* other_ = nullptr;
  engine::Image* vs_ = nullptr;
  engine::RoutineHandle entrance_;
};

}  // namespace pellumo
