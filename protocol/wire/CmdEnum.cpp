/*
 * Maps each command to its name and URL path, and a path back to its command, through one constant
 * table. Going from a command is a direct index by its numeric value, while going from a path is a
 * search through the rows. The enum's numbering and the order of the rows therefore have to change
 * together.
 */
#include "protocol/wire/CmdEnum.h"

#include <array>
#include <cassert>

namespace pellumo::wire {
namespace {

// Both views point at string literals, so what the lookups return stays valid for the whole run of
// the program.
struct CmdInfo {
  CmdEnum cmd;
  std::string_view name;
  std::string_view path;
};

// A row's position must equal its enum value: BATTLE_MATCH is 25 and so sits in the 26th row. A
// row out of place would give commands each other's paths. Extra rows fail to compile, but a
// missing one does not: it leaves an empty entry at the end, so kCmdEnumCount and the rows must be
// kept in step.
constexpr std::array<CmdInfo, kCmdEnumCount> kCommands{{
    {CmdEnum::COMMON_CONFIG, "COMMON_CONFIG", "/app/common/config"},
    {CmdEnum::COMMON_UPDATE, "COMMON_UPDATE", "/app/update/v2"},
    {CmdEnum::VERSION, "VERSION", "/app/version"},
    {CmdEnum::AD_BANNER_REWARD, "AD_BANNER_REWARD", "/app/reward"},
    {CmdEnum::REGISTER, "REGISTER", "/user/register"},
    {CmdEnum::LOGIN, "LOGIN", "/user/login"},
    {CmdEnum::MESSAGE, "MESSAGE", "/user/message"},
    {CmdEnum::CASH_OUT_LIST, "CASH_OUT_LIST", "/user/withdraw/config"},
    {CmdEnum::CASH_OUT, "CASH_OUT", "/user/withdraw"},
    {CmdEnum::AD_CONFIG, "AD_CONFIG", "/user/common/config/v2"},
    {CmdEnum::USERSTATUS, "USERSTATUS", "/user/status"},
    {CmdEnum::SHOP_CONFIG, "SHOP_CONFIG", "/user/pay/config"},
    {CmdEnum::BUY_SHOP_ITEM, "BUY_SHOP_ITEM", "/user/pay"},
    {CmdEnum::APP_REPORT, "APP_REPORT", "/user/report"},
    {CmdEnum::RANK, "RANK", "/user/leaderboard/list"},
    {CmdEnum::OFFERWALLRECEIVE, "OFFERWALLRECEIVE", "/offer/wall/reward"},
    {CmdEnum::CONFIG, "CONFIG", "/game/config"},
    {CmdEnum::SIGN_CONFIG, "SIGN_CONFIG", "/game/signin/config"},
    {CmdEnum::SIGN_REWARD, "SIGN_REWARD", "/game/signin/reward"},
    {CmdEnum::START_QUIZ, "START_QUIZ", "/game/begin"},
    {CmdEnum::USE_LANTERN, "USE_LANTERN", "/game/useprop"},
    {CmdEnum::RECEIVE_QUIZ_REWARD, "RECEIVE_QUIZ_REWARD", "/game/reward"},
    {CmdEnum::SLOT_CONFIG, "SLOT_CONFIG", "/slot/config"},
    {CmdEnum::SLOT_SUBMIT, "SLOT_SUBMIT", "/slot/submit"},
    {CmdEnum::RECEIVE_SLOT_REWARD, "RECEIVE_SLOT_REWARD", "/slot/receive"},
    {CmdEnum::BATTLE_MATCH, "BATTLE_MATCH", "/battle/match"},
    {CmdEnum::GAME_START, "GAME_START", "/game/reduce/energy"},
    {CmdEnum::BALANCE_QUIZ, "BALANCE_QUIZ", "/game/answer/question"},
    {CmdEnum::NEW_RECEIVE_REWARD, "NEW_RECEIVE_REWARD", "/game/reward/new"},
    {CmdEnum::GET_DOLLAR_WIN_LIST, "GET_DOLLAR_WIN_LIST", "/tickets/list"},
    {CmdEnum::BET_DOLLAR_WIN, "BET_DOLLAR_WIN", "/tickets/bet"},
    {CmdEnum::GET_DOLLAR_WINNER_LIST, "GET_DOLLAR_WINNER_LIST", "/tickets/history"},
    {CmdEnum::GET_DOLLAR_WIN_DETAIL, "GET_DOLLAR_WIN_DETAIL", "/tickets/detail"},
    {CmdEnum::DOLLAR_WIN_CONTINUE, "DOLLAR_WIN_CONTINUE", "/tickets/continue"},
    {CmdEnum::DOLLAR_WIN_WITH_DRAW, "DOLLAR_WIN_WITH_DRAW", "/tickets/reward"},
    {CmdEnum::TEASER_RECEIVE_REWARD, "TEASER_RECEIVE_REWARD", "/teaser/reward"},
    {CmdEnum::TEASER_PASS, "TEASER_PASS", "/teaser/pass"},
    {CmdEnum::TEASER_GET_TIP, "TEASER_GET_TIP", "/teaser/use/lantern"},
}};

const CmdInfo& Info(CmdEnum cmd) {
  // A negative value turns into a huge unsigned one, so the single upper-bound check covers both
  // ends of the range.
  const auto index = static_cast<std::size_t>(cmd);
  assert(index < kCommands.size() && "CmdEnum value out of range");
  return kCommands[index];
}

}  // namespace

std::string_view DisplayText(CmdEnum cmd) { return Info(cmd).path; }

std::string_view MemberName(CmdEnum cmd) { return Info(cmd).name; }

// Membership is by command, not by path prefix: AD_CONFIG has "common/config" in its path, yet
// gives false here.
bool IsCommonConfig(CmdEnum cmd) { return cmd == CmdEnum::COMMON_CONFIG || cmd == CmdEnum::COMMON_UPDATE; }

// The whole path must match exactly, so "/game/reward" and "/game/reward/new" find different
// commands, and a trailing slash or a query string finds none. Paths must stay unique across the
// table, because the first matching row wins and a later duplicate could never be reached.
std::optional<CmdEnum> CmdEnumFromPath(std::string_view path) {
  for (const auto& info : kCommands)
    if (info.path == path) return info.cmd;
  return std::nullopt;
}

}  // namespace pellumo::wire
