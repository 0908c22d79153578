// Records of the dollar draw commands GET_DOLLAR_WIN_LIST, GET_DOLLAR_WINNER_LIST,
// GET_DOLLAR_WIN_DETAIL, BET_DOLLAR_WIN, DOLLAR_WIN_CONTINUE and DOLLAR_WIN_WITH_DRAW.
#pragma once

#include "protocol/wire/SendForm.h"

namespace pellumo::wire {

// One ticket (a cash prize drawn in periods) as the player sees it; also the answer of
// BET_DOLLAR_WIN and DOLLAR_WIN_CONTINUE.
struct DollarWinItemData {
  int id = 0;            // ticket id, from 1
  int cd = 0;            // seconds to the next change of status
  int status = 0;        // 0 staking open, 1 waiting for the draw, 2 drawn
  int probably = 0;      // the player's chance in per mille (0 to 1000)
  int bouns = 0;         // prize amount
  std::string bouns_unit;  // currency sign, written before the amount
  int icon_type = 0;     // promotional tag: 0 none, 1 Fast, 2 Hot, 3 Pop, 4 New, 5 High, 6 Top
  std::vector<int> bet_coins;  // the three stake sizes: low, mid, high
  int use_coins = 0;     // coins the player staked in this period
  int period = 0;        // number of the period shown
  int coin = 0;          // the player's coin balance
  int win_id = 0;        // a won prize of this ticket not withdrawn yet; 0 none
  bool operator==(const DollarWinItemData&) const = default;
};
PELLUMO_WIRE_RECORD(DollarWinItemData, id, cd, status, probably, bouns, bouns_unit, icon_type, bet_coins, use_coins,
                    period, coin, win_id);

struct DollarWin {
  std::vector<DollarWinItemData> list;
  bool operator==(const DollarWin&) const = default;
};
PELLUMO_WIRE_RECORD(DollarWin, list);

struct DollarWinData {
  int code = 0;
  DollarWin data;
  bool operator==(const DollarWinData&) const = default;
};
PELLUMO_WIRE_RECORD(DollarWinData, code, data);

// A participant of a period, or its winner.
struct DollarWinnerInfo {
  std::string time;    // time of the stake or of the draw, shown as sent
  std::string name;
  std::string avatar;  // empty, a built-in avatar name, or a picture URL
  int use_coins = 0;
  std::string country_code;
  bool operator==(const DollarWinnerInfo&) const = default;
};
PELLUMO_WIRE_RECORD(DollarWinnerInfo, time, name, avatar, use_coins, country_code);

struct DollarWinnerList {
  std::vector<std::string> list;  // ticker lines of recent winners
  bool operator==(const DollarWinnerList&) const = default;
};
PELLUMO_WIRE_RECORD(DollarWinnerList, list);

struct DollarWinnerListData {
  int code = 0;
  DollarWinnerList data;
  bool operator==(const DollarWinnerListData&) const = default;
};
PELLUMO_WIRE_RECORD(DollarWinnerListData, code, data);

struct GetDollarWinDetailSendForm : SendForm {
  int tickets_id = 0;
  int period = 0;
  bool operator==(const GetDollarWinDetailSendForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(GetDollarWinDetailSendForm, SendForm, tickets_id, period);

// One period of a ticket: its participants and, once drawn, its winner. A winner with an empty
// name means nobody won: the draw fell on the sponsor's share.
struct DollarWinDetail {
  int tickets_id = 0;
  DollarWinnerInfo win_user;
  std::vector<DollarWinnerInfo> join_user;
  int is_win = 0;       // 1 when the player won this period
  int win_id = 0;       // the player's win of this period, to withdraw it
  int is_withdraw = 0;  // 1 once that win was submitted for withdrawal
  bool operator==(const DollarWinDetail&) const = default;
};
PELLUMO_WIRE_RECORD(DollarWinDetail, tickets_id, win_user, join_user, is_win, win_id, is_withdraw);

struct DollarWinDetailData {
  int code = 0;
  DollarWinDetail data;
  bool operator==(const DollarWinDetailData&) const = default;
};
PELLUMO_WIRE_RECORD(DollarWinDetailData, code, data);

struct BetDollarWinSendForm : SendForm {
  int tickets_id = 0;
  int coin = 0;  // the stake: one of the ticket's bet_coins
  bool operator==(const BetDollarWinSendForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(BetDollarWinSendForm, SendForm, tickets_id, coin);

struct BetDollarWinData {
  int code = 0;
  DollarWinItemData data;
  bool operator==(const BetDollarWinData&) const = default;
};
PELLUMO_WIRE_RECORD(BetDollarWinData, code, data);

struct DollarWinContinueSendForm : SendForm {
  int tickets_id = 0;
  bool operator==(const DollarWinContinueSendForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(DollarWinContinueSendForm, SendForm, tickets_id);

struct DollarWinContinueData {
  int code = 0;
  DollarWinItemData data;
  bool operator==(const DollarWinContinueData&) const = default;
};
PELLUMO_WIRE_RECORD(DollarWinContinueData, code, data);

struct DollarWinWithDrawSendForm : SendForm {
  int win_id = 0;
  int withdraw_type = 2;
  std::string paypal_account;
  std::string whatapp_account;  // the player's Facebook user id in decimal
  std::string package_name;
  int app_id = 2;
  bool operator==(const DollarWinWithDrawSendForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(DollarWinWithDrawSendForm, SendForm, win_id, withdraw_type, paypal_account,
                            whatapp_account, package_name, app_id);

struct DollarWinWithDraw {
  int record_id = 0;  // the withdrawal's entry in the review queue
  int tickets_id = 0;
  bool operator==(const DollarWinWithDraw&) const = default;
};
PELLUMO_WIRE_RECORD(DollarWinWithDraw, record_id, tickets_id);

struct DollarWinWithDrawData {
  int code = 0;
  DollarWinWithDraw data;
  bool operator==(const DollarWinWithDrawData&) const = default;
};
PELLUMO_WIRE_RECORD(DollarWinWithDrawData, code, data);

}  // namespace pellumo::wire
