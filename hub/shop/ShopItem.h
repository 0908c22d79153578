#pragma once

#include <functional>

#include "engine/base/Signal.h"
#include "engine/scene/Component.h"
#include "protocol/wire/ShopRecords.h"
#include "core/bus/ListenerSet.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace pellumo {

// One row of the shop: the pack's picture ("lanternImg" for lanterns, "icon_energy" for energy),
// what it holds ("Lanterns" or "Energy") over "x" and the amount, and the price, as a coin price
// or as a price in another currency. A tap on the row's buy area reports the row's item to onBuy
// (wired while the row is enabled). A coin pack dearer than the player's coins is shown grey
// (its buy area and price), following UPDATE_COIN while enabled; it can still be tapped, and the
// server's refusal explains.
//
// Template fields: icon (Image), titleText (Text, optional), nameText (Text), coinPriceText (Text
// of a coin price; its node, with the coin beside it, is shown only for coin prices),
// otherPriceText (Text of any other price, shown otherwise), buyBtn (Button; default the
// component's own node's).
class ShopItem : public engine::Component {
 public:
  void SetInfo(const wire::ShopItemData& item);
  const wire::ShopItemData& item() const { return item_; }
  // Whether the player's coins pay for the pack (always for a price in another currency).
  bool affordable() const { return affordable_; }

  std::function<void(const wire::ShopItemData&)> onBuy;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void RefreshAffordable();

  engine::Image* icon_ = nullptr;
  engine::Text* titleText_ = nullptr;
  engine::Text* nameText_ = nullptr;
  engine::Text* coinPriceText_ = nullptr;
  engine::Text* otherPriceText_ = nullptr;
  engine::Button* buyBtn_ = nullptr;
  wire::ShopItemData item_;
  bool affordable_ = true;
  ListenerSet listeners_;  // while enabled
};

}  // namespace pellumo
