// The commands several screens share: the ad reward, the offer-wall claim and the mail list.

#include <algorithm>
#include <set>
#include <sstream>

#include "protocol/AnswerReader.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void HttpManager::RequestAdBannerReward(std::string_view type) {
  adBannerRewardForm_.reward_key = std::string(type);
  // The answer is judged by the key of its own request, even when another is sent meanwhile.
  Post(CmdEnum::AD_BANNER_REWARD, SendData::Kept(&adBannerRewardForm_),
       [this, key = adBannerRewardForm_.reward_key](const std::string& a) { return OnAdReward(a, key); }, true);
}

bool HttpManager::OnAdReward(const std::string& answer, const std::string& rewardKey) {
  auto read = ReadAnswer<wire::AdBannerRewardData>(answer, CmdEnum::AD_BANNER_REWARD);
  if (!read) return false;
  const wire::AdBannerReward& r = read->data;
  wire::ConfigData* config = ConfigData();
  wire::AdBannerConfig* ad = AdBannerConfig();
  switch (static_cast<RewardType>(r.reward_type)) {
    case RewardType::COIN:
      if (config) config->coin = r.reward;
      if (ad) ad->ad_reward.reward_count = r.reward_remaining_num;
      DispatchEvent(EventType::UPDATE_COIN, r.add_reward);
      break;
    case RewardType::LANTERN:
      if (config) config->prop = r.reward;
      // Only the two quiz lantern keys keep a count here; the teaser's gift keeps none.
      if (ad && rewardKey == wire::DisplayText(RewardTypeSend::LANTERN_REWARD)) {
        ad->ad_prop_reward.reward_count = r.reward_remaining_num;
      } else if (ad && rewardKey == wire::DisplayText(RewardTypeSend::LANTERN_NOT_ENOUGH)) {
        ad->not_enough_prop_reward.reward_count = r.reward_remaining_num;
      }
      DispatchEvent(EventType::UPDATE_LANTERN);
      ShowRewardAnimation(RewardAnimationType::LANTERN);
      break;
    case RewardType::ENERGY:
      if (config) {
        config->energy.energy = r.reward;
        config->energy.cd = r.cd;
      }
      if (ad) ad->ad_energy_reward.reward_count = r.reward_remaining_num;
      DispatchEvent(EventType::UPDATE_ENEYGY);
      break;
  }
  DispatchEvent(EventType::AD_REWARD, static_cast<RewardType>(r.reward_type));
  return true;
}

void HttpManager::RequestOfferWallReceive(std::string_view transaction_id) {
  offerWallReceiveForm_.transaction_id = std::string(transaction_id);
  Post(CmdEnum::OFFERWALLRECEIVE, SendData::Kept(&offerWallReceiveForm_),
       [this, ids = offerWallReceiveForm_.transaction_id](const std::string& a) { return OnOfferWalReceive(a, ids); },
       true);
}

bool HttpManager::OnOfferWalReceive(const std::string& answer, const std::string& transactionIds) {
  auto read = ReadAnswer<wire::OfferWallReceiveData>(answer, CmdEnum::OFFERWALLRECEIVE);
  if (!read) return false;
  const int userCoin = read->data.user_coin;
  int change = userCoin;
  if (wire::ConfigData* config = ConfigData()) {
    change = userCoin - config->coin;  // negative when the cached balance was ahead of the server
    config->coin = userCoin;
  }
  // The claimed tasks are paid: the cached status must not offer them again (a second claim
  // would only be refused).
  if (userStatusData_ && !transactionIds.empty()) {
    std::set<std::string> claimed;
    std::istringstream in(transactionIds);
    for (std::string id; std::getline(in, id, ',');) claimed.insert(id);
    auto& pending = userStatusData_->data.fyber_offer_wall_reward;
    std::erase_if(pending, [&](const wire::OfferWallInfo& task) { return claimed.count(task.transaction_id) > 0; });
  }
  DispatchEvent(EventType::UPDATE_COIN, change);
  ShowRewardAnimation(RewardAnimationType::COIN);
  return true;
}

// With a cached list the mail panel opens at once and the request only refreshes the cache
// (no loading cover); the panel does not redraw when the refresh arrives.
void HttpManager::RequestMessage(int page, int onePageNum) {
  const bool cached = messageItemList_.has_value();
  if (cached) ReturnFromCache(CmdEnum::MESSAGE);
  wire::MessageForm form;
  form.page_name = page;
  form.page_size = onePageNum;
  Post(CmdEnum::MESSAGE, std::move(form), Bind(&HttpManager::OnMessage), !cached);
}

bool HttpManager::OnMessage(const std::string& answer) {
  auto read = ReadAnswer<wire::Message>(answer, CmdEnum::MESSAGE);
  if (!read) return false;
  messageItemList_ = std::move(read->data.list);
  DispatchEvent(EventType::MESSAGE);
  return true;
}

}  // namespace pellumo
