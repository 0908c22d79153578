// Enumerations whose values travel on the wire.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pellumo::wire {

// The kinds of ad-paid reward, sent as AdBannerRewardForm::reward_key by their text.
enum class RewardTypeSend : int {
  AD_REWARD = 0,
  LANTERN_REWARD = 1,
  ENERGY_REWARD = 2,
  LANTERN_NOT_ENOUGH = 3,
  TEASER_GIFT_LANTERN = 4,
};

// Indexed by the enumerator's value, so this order must match RewardTypeSend: LANTERN_REWARD = 1
// gives "ad_prop_reward". A new kind needs an entry in both places.
inline constexpr std::array<std::string_view, 5> kRewardTypeSendTexts{
    "ad_reward", "ad_prop_reward", "ad_energy_reward", "not_enough_prop_reward", "teaser_gift_lantern"};

// The value indexes the array with no range check, so `t` must be one of the enumerators above.
inline std::string_view DisplayText(RewardTypeSend t) { return kRewardTypeSendTexts[static_cast<int>(t)]; }

// Exact, case-sensitive search; the index found is the enumerator's value, so "ad_energy_reward"
// at index 2 gives ENERGY_REWARD. Text outside the table gives nullopt.
inline std::optional<RewardTypeSend> RewardTypeSendFromText(std::string_view text) {
  for (std::size_t i = 0; i < kRewardTypeSendTexts.size(); ++i)
    if (kRewardTypeSendTexts[i] == text) return static_cast<RewardTypeSend>(i);
  return std::nullopt;
}

// What a reward pays.
enum class RewardType : int { COIN = 1, LANTERN = 2, ENERGY = 3 };

enum class OfferWallPlatformType : int { FYBER = 1, IRNOSOURCE = 2 };

enum class GiftStatus : int { NORMAL = 0, READY = 1, OPEN = 2 };

enum class SignStatus : int { NOT_SIGN = 0, CAN_SIGN = 1, SIGNED = 2 };

enum class ShopItemType : int { Lantern = 1, Energy = 2, INF_Energy = 3, Coin = 4 };

enum class ShopCostType : int { Coin = 1, Cash = 2 };

enum class QuestionType : int { TEXT = 1, IMAGE = 2 };

}  // namespace pellumo::wire
