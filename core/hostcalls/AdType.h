#pragma once

#include <array>
#include <string_view>

#include "core/util/EnumText.h"

namespace pellumo {

namespace wire {
struct AdBannerConfig;
}

// An advertising format, numbered from 0 in this order; its text is its name. Rewarded videos
// ("reward") come from the SDK inside the game, every other format from the host application.
enum class AdType {
  open_int,
  reward,
  main_card,
  result_card,
  slots_card,
  common_card,
  game_level_int,
  slots_level_int,
  supply_int,
  pkhome_card,
  pkresult_card,
  slotresult_card,
  exittip_card,
  fightend_int,
  exitgame_int,
  exitslots_int,
  teaser_int,
  teaser_card,
};

constexpr auto EnumTexts(AdType) {
  return std::array{
      PELLUMO_ENUM_NAME(AdType, open_int),
      PELLUMO_ENUM_NAME(AdType, reward),
      PELLUMO_ENUM_NAME(AdType, main_card),
      PELLUMO_ENUM_NAME(AdType, result_card),
      PELLUMO_ENUM_NAME(AdType, slots_card),
      PELLUMO_ENUM_NAME(AdType, common_card),
      PELLUMO_ENUM_NAME(AdType, game_level_int),
      PELLUMO_ENUM_NAME(AdType, slots_level_int),
      PELLUMO_ENUM_NAME(AdType, supply_int),
      PELLUMO_ENUM_NAME(AdType, pkhome_card),
      PELLUMO_ENUM_NAME(AdType, pkresult_card),
      PELLUMO_ENUM_NAME(AdType, slotresult_card),
      PELLUMO_ENUM_NAME(AdType, exittip_card),
      PELLUMO_ENUM_NAME(AdType, fightend_int),
      PELLUMO_ENUM_NAME(AdType, exitgame_int),
      PELLUMO_ENUM_NAME(AdType, exitslots_int),
      PELLUMO_ENUM_NAME(AdType, teaser_int),
      PELLUMO_ENUM_NAME(AdType, teaser_card),
  };
}

// Whether the advertising configuration lets a format be shown. The switch follows from the
// format's text: one containing "card" needs isOpenCardAd, except main_card; one containing
// "int" needs isOpenIntAd, except open_int, and isOpenExitAd as well when it also contains
// "exit". Every other format (reward) is always open. A switch is on when it is not 0.
bool AdTypeGateOpen(AdType type, const wire::AdBannerConfig& config);

}  // namespace pellumo
