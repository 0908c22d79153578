// The daily sign-in and the shop: configurations cached for the run, and their claims.

#include <algorithm>

#include "protocol/AnswerReader.h"
#include "protocol/HttpManager.h"

namespace pellumo {

// The first request comes at the end of the start-up chain; later ones answer from the cache.
void HttpManager::RequestSignConfig() {
  if (signConfigData_) {
    ReturnFromCache(CmdEnum::SIGN_CONFIG);
    DayRecordsIn();  // a start-up chain run again ends here too
    return;
  }
  Post(CmdEnum::SIGN_CONFIG, nullptr, Bind(&HttpManager::OnSignConfig), false);
}

bool HttpManager::OnSignConfig(const std::string& answer) {
  auto read = ReadAnswer<wire::SignConfig>(answer, CmdEnum::SIGN_CONFIG);
  if (!read) return false;
  // Sorted in a local list before it is cached, so readers of signConfigData_ find the days
  // ascending whatever order the server used. Equal days keep the server's order.
  std::vector<wire::SignData> days = std::move(read->data.list);
  std::stable_sort(days.begin(), days.end(),
                   [](const wire::SignData& a, const wire::SignData& b) { return a.day < b.day; });
  signConfigData_ = std::move(days);
  DispatchEvent(EventType::SIGN_CONFIG);
  DayRecordsIn();
  return true;
}

void HttpManager::RequestSignReward(int day, int ad_mutiple) {
  wire::SignRewardForm form;
  form.day = day;
  form.ad_mutiple = ad_mutiple;
  // The handler carries the claimed day along, because OnSignReward needs it to find the cached
  // entry to mark.
  Post(CmdEnum::SIGN_REWARD, std::move(form), [this, day](const std::string& a) { return OnSignReward(a, day); },
       false);
}

bool HttpManager::OnSignReward(const std::string& answer, int day) {
  auto read = ReadAnswer<wire::SignReward>(answer, CmdEnum::SIGN_REWARD);
  if (!read) return false;
  const wire::SignRewardData& r = read->data;
  // The cached day is marked here because later RequestSignConfig calls answer from this list and
  // would otherwise show the day unclaimed. Without a cached list, or with no such day in it,
  // nothing is marked.
  if (signConfigData_) {
    auto it = std::find_if(signConfigData_->begin(), signConfigData_->end(),
                           [day](const wire::SignData& d) { return d.day == day; });
    if (it != signConfigData_->end()) it->status = static_cast<int>(wire::SignStatus::SIGNED);
  }
  wire::ConfigData* config = ConfigData();
  if (r.reward > 0) {
    if (config) config->coin = r.reward;  // the balance after the reward
    ShowRewardAnimation(RewardAnimationType::COIN);
  }
  // Unlike reward, add_prop is an increment and not a balance: 3 cached lanterns and an add_prop
  // of 2 make 5.
  if (r.add_prop > 0) {
    if (config) config->prop += r.add_prop;
    // At most one animation is shown; when a day pays both coins and lanterns, the coin one wins.
    if (r.reward <= 0) ShowRewardAnimation(RewardAnimationType::LANTERN);
  }
  // Clears the pending mark, which is 1 while today's sign-in is open.
  if (config) config->sign_status = 0;
  // Sent for a lantern-only day too. The payload is the amount added, while the cache holds the
  // whole balance.
  DispatchEvent(EventType::UPDATE_COIN, r.add_coin);
  DispatchEvent(EventType::SIGN_REWARD, r);
  return true;
}

// Answered from the cache once the lantern list exists.
void HttpManager::RequestShopConfig() {
  if (lanternDataList_) {
    ReturnFromCache(CmdEnum::SHOP_CONFIG);
    return;
  }
  Post(CmdEnum::SHOP_CONFIG, nullptr, Bind(&HttpManager::OnShopConfig), false);
}

bool HttpManager::OnShopConfig(const std::string& answer) {
  auto read = ReadAnswer<wire::ShopConfig>(answer, CmdEnum::SHOP_CONFIG);
  if (!read) return false;
  std::vector<wire::ShopItemData> lanterns, energy, coins;
  for (const wire::ShopItemData& item : read->data.List) {
    // Hidden items are dropped before sorting by type, so the cached lists hold only what may be
    // shown.
    if (item.is_show != 1) continue;
    switch (static_cast<wire::ShopItemType>(item.product_type)) {
      case wire::ShopItemType::Lantern: lanterns.push_back(item); break;
      case wire::ShopItemType::Energy:
      // Both energy types share one list, in the order the server sent them.
      case wire::ShopItemType::INF_Energy: energy.push_back(item); break;
      case wire::ShopItemType::Coin: coins.push_back(item); break;
    }
  }
  // This list is also the mark RequestShopConfig tests, so even an empty one counts as loaded. All
  // three are filled before the event, so its listeners find a complete shop.
  lanternDataList_ = std::move(lanterns);
  energyDataList_ = std::move(energy);
  coinDataList_ = std::move(coins);
  DispatchEvent(EventType::SHOP_CONFIG);
  return true;
}

// Coin purchases send the store's token, order id and payload empty.
void HttpManager::RequestBuyShopItem(std::string_view product_id) {
  wire::ShopForm form;
  form.product_id = std::string(product_id);
  Post(CmdEnum::BUY_SHOP_ITEM, std::move(form), Bind(&HttpManager::OnBuyShopItem), true);
}

bool HttpManager::OnBuyShopItem(const std::string& answer) {
  auto read = ReadAnswer<wire::ShopBuyRevive>(answer, CmdEnum::BUY_SHOP_ITEM);
  if (!read) return false;
  const wire::ShopBuyReviveData& r = read->data;
  wire::ConfigData* config = ConfigData();
  // -1 means the answer carries no coin balance. 0 is a real balance and is stored.
  if (r.coin != -1) {
    if (config) config->coin = r.coin;
    DispatchEvent(EventType::UPDATE_COIN);
  }
  // add_num is an increment: 4 energy and an add_num of 5 make 9. Any type other than 1 or 2
  // changes neither count, yet SHOP_BUY is still sent.
  if (r.type == 2) {
    if (config) config->energy.energy += r.add_num;
    DispatchEvent(EventType::UPDATE_ENEYGY);
  } else if (r.type == 1) {
    if (config) config->prop += r.add_num;
    DispatchEvent(EventType::UPDATE_LANTERN);
  }
  DispatchEvent(EventType::SHOP_BUY, r);
  return true;
}

}  // namespace pellumo
