/*
 * Lists the advertising placements and the text that stands for each outside the game. The enum
 * gives a placement its number, and EnumTexts pairs the member with its string. The two lists are
 * written out separately, in the same order, so a placement that is added, renamed or removed has
 * to be changed in both.
 */
#pragma once

#include <array>

#include "core/util/EnumText.h"

namespace pellumo {

// An advertising placement, numbered from 0 in this order. Its text (sent to the host, carried
// by the advertising outcome events and reported to analytics) is its name, except for the three
// teaser placements.
enum class AdName {
  // Number 0. Numbers follow position, so a member inserted further up shifts those after it: one
  // placed before PellumoGame_Homepage would turn that from 1 into 2.
  PellumoGame_OpenInt,
  PellumoGame_Homepage,
  PellumoGame_AnswerMain,
  PellumoGame_Answeraccount,
  PellumoGame_Slotdown,
  PellumoGame_Signin,
  PellumoGame_Withdraw,
  PellumoGame_Withdrawclick,
  PellumoGame_Getpower,
  PellumoGame_SignReward,
  PellumoGame_Intquiz,
  PellumoGame_Intslots,
  PellumoGame_FreeCoins,
  PellumoGame_Revive,
  PellumoGame_DoubleReward,
  PellumoGame_Slotsspin,
  // Letter case is part of the text: this one ends in "Rewardx", while PellumoGame_RewardX ends in
  // "RewardX".
  PellumoGame_SlotsRewardx,
  PellumoGame_Buyenergy,
  PellumoGame_Buyhits,
  PellumoGame_Buypops,
  PellumoGame_Supply,
  PellumoGame_Mail,
  PellumoGame_Shop,
  PellumoGame_AnswerStart,
  PellumoGame_exitgame,
  PellumoGame_exitslots,
  PellumoGame_fightend,
  PellumoGame_tipsnative,
  PellumoGame_fightnative,
  PellumoGame_fightendnative,
  PellumoGame_slotsendpopnative,
  PellumoGame_fightReward,
  PellumoGame_medalreward,
  PellumoGame_watchvideo,
  PellumoGame_getpowerreward,
  PellumoGame_RewardX,
  PellumoGame_Answeragain,
  // This member and the next two, 37 to 39, have texts of their own in the table below, so a text
  // seen in a report does not lead straight to the enumerator.
  Teaser_RewardX,
  Teaser_Int_Ad,
  Teaser_gift,
  // Number 40, the last. Its text is its name again, unlike the three before it.
  PellumoGame_funnyquizbanner,
};

// The parameter has no name because its value is not used: its type alone picks this overload
// among the EnumTexts functions of the other enums.
constexpr auto EnumTexts(AdName) {
  // The array takes its length from the rows, 41 for the 41 members. A row left out would still
  // compile here and give a shorter table.
  return std::array{
      PELLUMO_ENUM_NAME(AdName, PellumoGame_OpenInt),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Homepage),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_AnswerMain),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Answeraccount),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Slotdown),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Signin),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Withdraw),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Withdrawclick),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Getpower),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_SignReward),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Intquiz),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Intslots),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_FreeCoins),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Revive),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_DoubleReward),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Slotsspin),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_SlotsRewardx),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Buyenergy),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Buyhits),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Buypops),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Supply),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Mail),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Shop),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_AnswerStart),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_exitgame),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_exitslots),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_fightend),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_tipsnative),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_fightnative),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_fightendnative),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_slotsendpopnative),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_fightReward),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_medalreward),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_watchvideo),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_getpowerreward),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_RewardX),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_Answeragain),
      PELLUMO_ENUM_TEXT(AdName, Teaser_RewardX, "PellumoGame_funnyquizdouble"),
      PELLUMO_ENUM_TEXT(AdName, Teaser_Int_Ad, "PellumoGame_funnyquiznativeint"),
      PELLUMO_ENUM_TEXT(AdName, Teaser_gift, "PellumoGame_funnyquizgiftreward"),
      PELLUMO_ENUM_NAME(AdName, PellumoGame_funnyquizbanner),
  };
}

}  // namespace pellumo
