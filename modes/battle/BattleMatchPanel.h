#pragma once

#include "core/panels/AppModule.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace pellumo {

// Shown while the server looks for an opponent: the magnifier circles the searching disc (the
// angle goes on where it stopped the last time the screen was shown) and the two players' rings
// swap their colours every 0.2 s of real time.
//
// Template (UI/BattleMatchPanel): Radar/Magnifier, Players/Left/Ring, Players/Left/Avatar,
// Players/Right/Ring.
class BattleMatchPanel : public AppModule {
 public:
  static constexpr float kRadius = 75;
  static constexpr float kSwapSeconds = 0.2f;
  static constexpr const char* kRingA = "battle_match_border_4";
  static constexpr const char* kRingB = "battle_match_border_5";

  // The magnifier's angle in radians (0.3 at first; kept between showings).
  float angle() const { return angle_; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;
  void OnUpdate() override;

 private:
  void SwapRings();
  void PlaceMagnifier();

  engine::Node* magnifier_ = nullptr;
  engine::Image* leftRing_ = nullptr;
  engine::Image* rightRing_ = nullptr;
  engine::Image* leftAvatar_ = nullptr;
  float angle_ = 0.3f;
  bool leftIsB_ = true;
};

}  // namespace pellumo
