// The server commands, numbered as the client and the server both know them, with the path of
// each (its display text) and the API it belongs to.
#pragma once

#include <optional>
#include <string_view>

namespace pellumo::wire {

enum class CmdEnum : int {
  COMMON_CONFIG = 0,
  COMMON_UPDATE = 1,
  VERSION = 2,
  AD_BANNER_REWARD = 3,
  REGISTER = 4,
  LOGIN = 5,
  MESSAGE = 6,
  CASH_OUT_LIST = 7,
  CASH_OUT = 8,
  AD_CONFIG = 9,
  USERSTATUS = 10,
  SHOP_CONFIG = 11,
  BUY_SHOP_ITEM = 12,
  APP_REPORT = 13,
  RANK = 14,
  OFFERWALLRECEIVE = 15,
  CONFIG = 16,
  SIGN_CONFIG = 17,
  SIGN_REWARD = 18,
  START_QUIZ = 19,
  USE_LANTERN = 20,
  RECEIVE_QUIZ_REWARD = 21,
  SLOT_CONFIG = 22,
  SLOT_SUBMIT = 23,
  RECEIVE_SLOT_REWARD = 24,
  BATTLE_MATCH = 25,
  GAME_START = 26,
  BALANCE_QUIZ = 27,
  NEW_RECEIVE_REWARD = 28,
  GET_DOLLAR_WIN_LIST = 29,
  BET_DOLLAR_WIN = 30,
  GET_DOLLAR_WINNER_LIST = 31,
  GET_DOLLAR_WIN_DETAIL = 32,
  DOLLAR_WIN_CONTINUE = 33,
  DOLLAR_WIN_WITH_DRAW = 34,
  TEASER_RECEIVE_REWARD = 35,
  TEASER_PASS = 36,
  TEASER_GET_TIP = 37,
};

inline constexpr int kCmdEnumCount = 38;

// The path appended to the base URL, e.g. "/game/answer/question" (the member's display text).
std::string_view DisplayText(CmdEnum cmd);

// The member's name as written in code, e.g. "BALANCE_QUIZ" (used as a metrics label).
std::string_view MemberName(CmdEnum cmd);

// True for the two commands of the common-configuration API; every other command goes to the
// game API.
bool IsCommonConfig(CmdEnum cmd);

// The command served at `path`, if any.
std::optional<CmdEnum> CmdEnumFromPath(std::string_view path);

}  // namespace pellumo::wire
