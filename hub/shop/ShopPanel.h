#pragma once

#include <vector>

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"
#include "engine/routine/Routine.h"
#include "protocol/wire/ShopRecords.h"
#include "protocol/wire/WireEnums.h"

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

class RecyclingListView;

// The shop: lantern packs and energy packs from the server's catalogue on two tabs, each with
// the player's count, in a recycling list of ShopItem rows. Coin-priced packs are bought with
// BUY_SHOP_ITEM; the server charges and credits, and the counts roll to the new values with the
// reward animation. Opened with a server request: it sends SHOP_CONFIG (answered from the cache
// once the catalogue is known) and appears on its success. Always opens on the lantern tab.
//
// A tab's button shows while the other tab is open (the open tab's own look lies under it). An
// empty catalogue list shows an empty tab.
//
// Template fields: closeBtn, lanternTabBtn, energyTabBtn (Buttons), lanternCountText,
// energyCountText (Texts), list (the RecyclingListView of ListItems/ShopItem rows).
class ShopPanel : public AppModule {
 public:
  ShopPanel();

  wire::ShopItemType itemType = wire::ShopItemType::Lantern;
  // The catalogue list of the open tab.
  const std::vector<wire::ShopItemData>& shownList() const { return list_; }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;
  void AddEventListener() override;

 private:
  void OnLanternTab();
  void OnEnergyTab();
  void ShowList(const std::vector<wire::ShopItemData>* items);
  void OnInitializeItem(engine::Node* item, int index);
  void OnBuy(const wire::ShopItemData& item);
  void OnEnergyChanged(const BaseEvent& evt);
  void OnLanternChanged(const BaseEvent& evt);
  // Rolls `label` from the number it shows to `to`.
  static engine::RoutineHandle Roll(engine::Text* label, int to);

  engine::Button* closeBtn_ = nullptr;
  engine::Button* lanternTabBtn_ = nullptr;
  engine::Button* energyTabBtn_ = nullptr;
  engine::Text* lanternCountText_ = nullptr;
  engine::Text* energyCountText_ = nullptr;
  RecyclingListView* listView_ = nullptr;
  engine::RoutineHandle lanternRoll_, energyRoll_;
  std::vector<wire::ShopItemData> list_;
};

}  // namespace pellumo
