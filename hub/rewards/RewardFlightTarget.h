#pragma once

#include "engine/scene/Component.h"
#include "protocol/RewardTypes.h"

namespace pellumo {

// Marks the icon of a balance counter (coins, lanterns or energy) as the place the reward
// animation's pieces fly to. When a reward animation starts, the top-most active target of its
// kind on screen is chosen (later panels and later siblings draw on top); without one the
// pieces fly to that counter's place in the standard top bar.
//
// Template fields: kind (coin, lantern, energy).
class RewardFlightTarget : public engine::Component {
 public:
  RewardAnimationType kind() const { return kind_; }
  void Deserialize(engine::FieldReader& reader) override;

 private:
  RewardAnimationType kind_ = RewardAnimationType::COIN;
};

}  // namespace pellumo
