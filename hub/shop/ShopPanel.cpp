/*
 * Runs the shop: two tabs over one recycled list, live lantern and energy counts, and coin
 * purchases. Choosing a tab copies that tab's packs into list_ and sets up the list view, which
 * calls back by index to fill its rows. A tap on a row travels through onBuy to OnBuy, which sends
 * the purchase request. The counts change later, when HttpManager announces new lantern or energy
 * values, and those events also start the reward animation.
 */
#include "hub/shop/ShopPanel.h"

#include <cstdlib>

#include "core/util/CommonUtil.h"
#include "core/boot/Debug.h"
#include "core/panels/ModuleManager.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/widgets/RecyclingListView.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "hub/shop/ShopItem.h"
#include "protocol/HttpManager.h"
#include "protocol/RewardTypes.h"

namespace pellumo {

ShopPanel::ShopPanel() { cmdEnum = CmdEnum::SHOP_CONFIG; }

void ShopPanel::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("closeBtn", closeBtn_);
  reader.ReadRef("lanternTabBtn", lanternTabBtn_);
  reader.ReadRef("energyTabBtn", energyTabBtn_);
  reader.ReadRef("lanternCountText", lanternCountText_);
  reader.ReadRef("energyCountText", energyCountText_);
  reader.ReadRef("list", listView_);
}

void ShopPanel::OnAwake() {
  AppModule::OnAwake();
  if (!closeBtn_ || !lanternTabBtn_ || !energyTabBtn_ || !lanternCountText_ || !energyCountText_ || !listView_) {
    Debug::LogError("ShopPanel on " + node()->Path() +
                    ": closeBtn, lanternTabBtn, energyTabBtn, lanternCountText, energyCountText and list are required");
    // Without this return the next line could dereference a null list view.
    return;
  }
  listView_->onInitializeItem = [this](engine::Node* item, int index) { OnInitializeItem(item, index); };
}

void ShopPanel::AddEventListener() {
  AppModule::AddEventListener();
  // Requests the shop configuration each time the listeners are added, while OnShow draws from
  // whatever lists HttpManager holds at that moment.
  HttpManager::Instance().RequestShopConfig();
}

void ShopPanel::OnShow() {
  AppModule::OnShow();
  if (!listView_) return;
  listeners.OnClick(closeBtn_, [this] { Hide(); });
  listeners.OnClick(lanternTabBtn_, [this] { OnLanternTab(); });
  listeners.OnClick(energyTabBtn_, [this] { OnEnergyTab(); });
  auto& http = HttpManager::Instance();
  if (const wire::ConfigData* config = http.ConfigData()) {
    // The counts are set directly on showing; later changes roll from these numbers.
    lanternCountText_->SetText(std::to_string(config->prop));
    energyCountText_->SetText(std::to_string(config->energy.energy));
  }
  listeners.Listen(http, EventType::UPDATE_ENEYGY, EventListener::Of(this, &ShopPanel::OnEnergyChanged));
  listeners.Listen(http, EventType::UPDATE_LANTERN, EventListener::Of(this, &ShopPanel::OnLanternChanged));
  auto& ads = AdMananger::Instance();
  // The homepage ad gives way to the shop's ad while the panel is shown; OnHide swaps them back.
  ads.HideAd(AdName::PellumoGame_Homepage, AdType::main_card);
  ads.ShowAd(AdName::PellumoGame_Shop, AdType::common_card, false, false);
  NativeCallUtil::Instance().ReportEvent(Category::ShopPage, EventName::ga_pv, ReportEventType::pv);
  // OnLanternTab returns early when its tab is already current. Presetting the other type makes
  // the call below go through, so each show opens on lanterns with a newly copied list, whichever
  // tab was used last.
  itemType = wire::ShopItemType::Energy;
  OnLanternTab();
}

void ShopPanel::OnHide() {
  AppModule::OnHide();
  // The same test as in OnShow, so the ads are swapped back just when they were swapped there.
  if (!listView_) return;
  auto& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_Shop, AdType::common_card);
  ads.ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
}

void ShopPanel::OnLanternTab() {
  if (itemType == wire::ShopItemType::Lantern) return;
  itemType = wire::ShopItemType::Lantern;
  // The current tab's button is hidden and the other one shown, leaving the player just the tab to
  // switch to.
  lanternTabBtn_->node()->SetActive(false);
  energyTabBtn_->node()->SetActive(true);
  ShowList(HttpManager::Instance().LanternDataList());
}

void ShopPanel::OnEnergyTab() {
  if (itemType == wire::ShopItemType::Energy) return;
  itemType = wire::ShopItemType::Energy;
  energyTabBtn_->node()->SetActive(false);
  lanternTabBtn_->node()->SetActive(true);
  ShowList(HttpManager::Instance().EnergyDataList());
}

void ShopPanel::ShowList(const std::vector<wire::ShopItemData>* items) {
  // The panel keeps its own copy because rows are filled by index later, and list_ must match the
  // count given to Init. A null list counts as empty.
  list_ = items ? *items : std::vector<wire::ShopItemData>{};
  // The list view keeps its old rows for a count of 0, which would show the other tab's packs.
  if (list_.empty()) {
    listView_->Clear();
    return;
  }
  listView_->Init(static_cast<int>(list_.size()));
}

void ShopPanel::OnInitializeItem(engine::Node* item, int index) {
  auto* row = item->GetComponent<ShopItem>();
  // Nodes without a ShopItem and indexes outside list_ are left untouched; for three packs, 0 to 2
  // are valid.
  if (!row || index < 0 || index >= static_cast<int>(list_.size())) return;
  row->SetInfo(list_[static_cast<size_t>(index)]);
  // Set on every fill, so a row is wired to this panel however often the list reuses it.
  row->onBuy = [this](const wire::ShopItemData& data) { OnBuy(data); };
}

void ShopPanel::OnBuy(const wire::ShopItemData& item) {
  // A tap on a pack priced in another currency ends here, with neither a report nor a request.
  if (item.cost_type != static_cast<int>(wire::ShopCostType::Coin)) return;
  NativeCallUtil::Instance().ReportEvent(Category::ShopPage, EventName::ga_shoppage_gold, ReportEventType::tab,
                                         std::string_view(item.product_id));
  // Just the product id is sent, and nothing is deducted locally; the counts move when the update
  // events arrive.
  HttpManager::Instance().RequestBuyShopItem(item.product_id);
}

// Starts from the number the label shows now and hands the roll back, so the caller can stop it
// before starting the next.
engine::RoutineHandle ShopPanel::Roll(engine::Text* label, int to) {
  const long long shown = std::strtoll(label->text().c_str(), nullptr, 10);
  return CommonUtil::RollNumTextAni(label, shown, to);
}

void ShopPanel::OnEnergyChanged(const BaseEvent&) {
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  // Without a configuration there is no new count to roll to, so the animation is skipped too.
  if (!config) return;
  ModuleManager::Instance().Show(ModuleType::RewardAnimationPanel, RewardAnimationType::ENERGY);
  // Energy and lanterns keep separate handles, so a change of one doesn't cut short the other's
  // roll.
  energyRoll_.Stop();
  energyRoll_ = Roll(energyCountText_, config->energy.energy);
}

void ShopPanel::OnLanternChanged(const BaseEvent&) {
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  if (!config) return;
  ModuleManager::Instance().Show(ModuleType::RewardAnimationPanel, RewardAnimationType::LANTERN);
  lanternRoll_.Stop();
  lanternRoll_ = Roll(lanternCountText_, config->prop);
}

}  // namespace pellumo
