// Records of the withdrawal commands CASH_OUT_LIST and CASH_OUT.
#pragma once

#include "protocol/wire/SendForm.h"

namespace pellumo::wire {

struct CashOutListForm : SendForm {
  std::string package_name;
  int app_id = 2;
  bool operator==(const CashOutListForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(CashOutListForm, SendForm, package_name, app_id);

// One withdrawal tier: `cash` hundredths of the currency for `cost` coins.
struct CashOutItem {
  int cash = 0;
  int cost = 0;
  int withdraw_type = 2;
  int payment_type = 1;
  std::string unit = "$";  // written before the amount
  bool operator==(const CashOutItem&) const = default;
};
PELLUMO_WIRE_RECORD(CashOutItem, cash, cost, withdraw_type, payment_type, unit);

struct CashOutListData {
  int issuing_country = 1;  // 0: withdrawals are not offered in the player's country
  int can_pop = 0;          // 1: the screen opens the sharing invitation
  std::string country_code;
  std::vector<CashOutItem> withdraw_coin_list;
  bool operator==(const CashOutListData&) const = default;
};
PELLUMO_WIRE_RECORD(CashOutListData, issuing_country, can_pop, country_code, withdraw_coin_list);

struct CashOutList {
  int code = 0;
  CashOutListData data;
  bool operator==(const CashOutList&) const = default;
};
PELLUMO_WIRE_RECORD(CashOutList, code, data);

struct CashOutForm : SendForm {
  std::string package_name;
  std::string paypal_account;   // the payout account (an e-mail address)
  std::string whatapp_account;  // the player's social-login user id, in decimal
  int amount = 0;               // the tier's cash
  int cost = 0;                 // the tier's cost
  int app_id = 2;
  int withdraw_type = 2;
  int payment_type = 1;
  bool operator==(const CashOutForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(CashOutForm, SendForm, package_name, paypal_account, whatapp_account, amount, cost,
                            app_id, withdraw_type, payment_type);

struct CashOutData {
  int record_id = 0;  // the queued withdrawal
  bool operator==(const CashOutData&) const = default;
};
PELLUMO_WIRE_RECORD(CashOutData, record_id);

struct CashOut {
  int code = 0;
  CashOutData data;
  bool operator==(const CashOut&) const = default;
};
PELLUMO_WIRE_RECORD(CashOut, code, data);

}  // namespace pellumo::wire
