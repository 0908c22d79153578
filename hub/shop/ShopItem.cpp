/*
 * Fills one shop row from an item record and greys it when the player has too few coins. SetInfo
 * stores the record in item_, which the tap handler and the affordability check both read later.
 * The check runs on enabling, on new item data and on each coin update, so the order of those
 * calls doesn't matter.
 */
#include "hub/shop/ShopItem.h"

#include <cstdlib>
#include <vector>

#include "core/bus/EventDispatcher.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/Button.h"
#include "protocol/HttpManager.h"
#include "protocol/wire/WireEnums.h"

namespace pellumo {

void ShopItem::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("icon", icon_);
  reader.ReadRef("titleText", titleText_);
  reader.ReadRef("nameText", nameText_);
  reader.ReadRef("coinPriceText", coinPriceText_);
  reader.ReadRef("otherPriceText", otherPriceText_);
  reader.ReadRef("buyBtn", buyBtn_);
}

void ShopItem::OnEnable() {
  if (!buyBtn_) buyBtn_ = node()->GetComponent<engine::Button>();
  // Reads item_ and onBuy at the time of the tap, so a row given another item reports the new one
  // without being wired again.
  listeners_.OnClick(buyBtn_, [this] {
    if (onBuy) onBuy(item_);
  });
  listeners_.Listen(HttpManager::Instance(), EventType::UPDATE_COIN,
                    EventListener::Keyed(this, [this](const BaseEvent&) { RefreshAffordable(); }));
  RefreshAffordable();
}

void ShopItem::OnDisable() { listeners_.Release(); }

void ShopItem::SetInfo(const wire::ShopItemData& item) {
  item_ = item;
  // Any product type other than Lantern is drawn as energy.
  const bool lantern = item.product_type == static_cast<int>(wire::ShopItemType::Lantern);
  if (icon_) icon_->SetSprite(CommonUtil::LoadImage(lantern ? "lanternImg" : "icon_energy"));
  if (titleText_) titleText_->SetText(lantern ? "Lanterns" : "Energy");
  if (nameText_) nameText_->SetText("x" + std::to_string(item.product_num));
  const bool coinPrice = item.cost_type == static_cast<int>(wire::ShopCostType::Coin);
  if (coinPriceText_) {
    // Both price nodes are switched on every call, because a reused row may still show the other
    // kind of price.
    coinPriceText_->node()->SetActive(coinPrice);
    if (coinPrice) coinPriceText_->SetText(item.cost);
  }
  if (otherPriceText_) {
    otherPriceText_->node()->SetActive(!coinPrice);
    if (!coinPrice) otherPriceText_->SetText(item.cost);
  }
  RefreshAffordable();
}

void ShopItem::RefreshAffordable() {
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  const bool coinPrice = item_.cost_type == static_cast<int>(wire::ShopCostType::Coin);
  // For a cost of "500", 499 coins leave the row grey and 500 are enough. Until a configuration
  // exists the row counts as affordable.
  affordable_ = !coinPrice || !config || config->coin >= std::strtoll(item_.cost.c_str(), nullptr, 10);
  // Grey, not disabled: the buy area and the coin price.
  std::vector<engine::Graphic*> graphics;
  if (buyBtn_) buyBtn_->node()->GetComponentsInChildren(graphics, true);
  if (coinPriceText_) coinPriceText_->node()->GetComponentsInChildren(graphics, true);
  // Also called with false, which takes the grey off a row whose earlier item was too dear.
  for (engine::Graphic* g : graphics) g->SetGray(!affordable_);
}

}  // namespace pellumo
