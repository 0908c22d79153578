// Records of the shop commands SHOP_CONFIG and BUY_SHOP_ITEM.
#pragma once

#include "protocol/wire/SendForm.h"

namespace pellumo::wire {

struct ShopItemData {
  int product_type = 1;  // ShopItemType
  int product_num = 0;
  int cost_type = 0;     // ShopCostType
  int is_show = 1;       // 1 = listed
  std::string cost = "0";
  std::string unit = "$";
  std::string product_id;
  bool operator==(const ShopItemData&) const = default;
};
PELLUMO_WIRE_RECORD(ShopItemData, product_type, product_num, cost_type, is_show, cost, unit, product_id);

// The catalogue; its key is "List" with a capital L.
struct ShopList {
  std::vector<ShopItemData> List;
  bool operator==(const ShopList&) const = default;
};
PELLUMO_WIRE_RECORD(ShopList, List);

struct ShopConfig {
  int code = 0;
  ShopList data;
  bool operator==(const ShopConfig&) const = default;
};
PELLUMO_WIRE_RECORD(ShopConfig, code, data);

// For coin purchases token, order_id and payload are sent empty.
struct ShopForm : SendForm {
  std::string token;
  std::string order_id;
  std::string product_id;
  std::string payload;
  bool operator==(const ShopForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(ShopForm, SendForm, token, order_id, product_id, payload);

struct ShopBuyReviveData {
  int type = 0;     // goods credited: 1 lanterns, 2 energy
  int add_num = 0;  // amount credited
  int coin = 0;     // the coin balance after the purchase, or -1 when it did not change
  bool operator==(const ShopBuyReviveData&) const = default;
};
PELLUMO_WIRE_RECORD(ShopBuyReviveData, type, add_num, coin);

struct ShopBuyRevive {
  int code = 0;
  ShopBuyReviveData data;
  bool operator==(const ShopBuyRevive&) const = default;
};
PELLUMO_WIRE_RECORD(ShopBuyRevive, code, data);

}  // namespace pellumo::wire
