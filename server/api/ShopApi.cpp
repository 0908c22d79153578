// SHOP_CONFIG and BUY_SHOP_ITEM.
#include "protocol/wire/ShopRecords.h"
#include "server/api/Services.h"

namespace pellumo::server {

using wire::CmdEnum;
using wire::ErrorCode;
using Auth = CommandTable::Auth;

// Both commands work from the configured shop list. Buying finds the item and its price before the
// transaction, then checks the balance, pays out and records the purchase inside it.
void RegisterShopCommands(CommandTable& table, const Services& s) {
  table.Add<wire::SendForm>(CmdEnum::SHOP_CONFIG, Auth::PLAYER,
                            [&s](RequestContext&, const wire::SendForm&) -> Result<wire::ShopList> {
    return wire::ShopList{s.config.shop};
  });

  table.Add<wire::ShopForm>(CmdEnum::BUY_SHOP_ITEM, Auth::PLAYER,
                            [&s](RequestContext& ctx, const wire::ShopForm& form) -> Result<wire::ShopBuyReviveData> {
    if (auto bad = CheckLength(form.product_id, "product_id", 1, 64)) return *bad;
    // The pairs hold pointers to the form's strings, so up to 4096 bytes each are measured without
    // being copied. These fields may be empty, unlike product_id.
    for (const auto& [value, name] : {std::pair{&form.token, "token"}, std::pair{&form.order_id, "order_id"},
                                      std::pair{&form.payload, "payload"}})
      if (auto bad = CheckLength(*value, name, 0, 4096)) return *bad;
    const wire::ShopItemData* item = nullptr;
    // The loop does not stop at a match, so if two entries share a product_id the later one is
    // used. The pointer stays valid as long as the configured list is not changed.
    for (const auto& candidate : s.config.shop)
      if (candidate.product_id == form.product_id) item = &candidate;
    // Only coin-priced lantern and energy packs can be bought here; store purchases need a
    // payment provider this server does not have.
    if (!item || item->cost_type != 1 || item->product_type == 4)
      return Fail(ErrorCode::UNKNOWN_PRODUCT, "This product is not available.");
    // stoi throws on text that does not start with a number, so each coin-priced item in the
    // configuration needs a numeric cost.
    const int cost = std::stoi(item->cost);
    return InWrite<wire::ShopBuyReviveData>(s.store, [&](StoreTx& tx) -> Result<wire::ShopBuyReviveData> {
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      if (p.coin < cost) return Fail(ErrorCode::NOT_ENOUGH_COINS, "Not enough coins.");
      // This changes only the row in memory. The refusal of a known order below comes before
      // SavePlayer, and InWrite does not commit a failure, so the coins stay with the player.
      p.coin -= cost;
      wire::ShopBuyReviveData data;
      data.add_num = item->product_num;
      if (item->product_type == 1) {
        data.type = 1;
        p.prop = SaturatingAdd(p.prop, item->product_num);
      } else {
        data.type = 2;
        s.Energy().Add(p, item->product_num, ctx.now);
      }
      // A free item reports -1 in place of a balance; with 500 coins and a cost of 120 the answer
      // holds 380.
      data.coin = cost == 0 ? -1 : p.coin;
      // An order id is taken once: the same order sent again buys nothing (nothing is committed).
      if (!tx.InsertPurchase(ctx.user_id, item->product_id, cost, form.order_id, ctx.now))
        return Fail(ErrorCode::REPLAYED, "This order has already been received.");
      tx.SavePlayer(p);
      return data;
    });
  });
}

}  // namespace pellumo::server
