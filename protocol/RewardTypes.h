#pragma once
// The reward vocabulary shared by the reward commands and the screens that show their outcome.

#include <string_view>

#include "protocol/wire/WireEnums.h"

namespace pellumo {

// What an ad reward pays (AdBannerReward.reward_type, the AD_REWARD payload): COIN 1, LANTERN 2,
// ENERGY 3.
using wire::RewardType;
// The ad reward asked for, sent as reward_key by its text ("ad_reward", "ad_prop_reward",
// "ad_energy_reward", "not_enough_prop_reward", "teaser_gift_lantern"; wire::DisplayText).
using wire::RewardTypeSend;

// The payload of RewardAnimationPanel: which of the reward asset's three animations to play.
// The display texts are the animation names.
enum class RewardAnimationType : int { COIN = 0, LANTERN = 1, ENERGY = 2 };

constexpr std::string_view DisplayText(RewardAnimationType type) {
  switch (type) {
    case RewardAnimationType::COIN: return "coin";
    case RewardAnimationType::LANTERN: return "lantern";
    case RewardAnimationType::ENERGY: return "energy";
  }
  return "coin";
}

}  // namespace pellumo
