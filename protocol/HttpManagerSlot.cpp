// The slot machine commands: the ad-spin configuration (cached), a spin, and a prize claim.

#include "core/util/SoundManager.h"
#include "protocol/AnswerReader.h"
#include "protocol/HttpManager.h"

namespace pellumo {

// Answered from the cache after the first success.
void HttpManager::RequestSlotConfig() {
  if (slotConfig_) {
    ReturnFromCache(CmdEnum::SLOT_CONFIG);
    return;
  }
  Post(CmdEnum::SLOT_CONFIG, nullptr, Bind(&HttpManager::OnSlotConfig), true);
}

bool HttpManager::OnSlotConfig(const std::string& answer) {
  auto read = ReadAnswer<wire::SlotConfigData>(answer, CmdEnum::SLOT_CONFIG);
  if (!read) return false;
  // Kept only after a good read, so a failed request leaves the cache empty and the next call
  // posts again.
  slotConfig_ = read->data;
  DispatchEvent(EventType::SLOT_CONFIG);
  return true;
}

void HttpManager::RequestSlotSubmit(int type, int index) {
  wire::SlotSubmitForm form;
  form.type = type;
  form.box_index = index;
  Post(CmdEnum::SLOT_SUBMIT, std::move(form), Bind(&HttpManager::OnSlotSubmit), false);
}

// A spin leaves the cached energy as it is.
bool HttpManager::OnSlotSubmit(const std::string& answer) {
  auto read = ReadAnswer<wire::SlotSubmitData>(answer, CmdEnum::SLOT_SUBMIT);
  if (!read) return false;
  // The spin's outcome is only passed on to listeners. Balances change in the cache when the prize
  // is claimed through RequestReceiveSlotReward.
  DispatchEvent(EventType::SLOT_SUBMIT, read->data);
  return true;
}

void HttpManager::RequestReceiveSlotReward(std::string_view rand_string, int is_double) {
  wire::ReceiveSlotRewardForm form;
  form.rand_string = std::string(rand_string);
  form.is_double = is_double;
  Post(CmdEnum::RECEIVE_SLOT_REWARD, std::move(form), Bind(&HttpManager::OnReceiveSlotReward), false);
}

bool HttpManager::OnReceiveSlotReward(const std::string& answer) {
  auto read = ReadAnswer<wire::ReceiveSlotRewardData>(answer, CmdEnum::RECEIVE_SLOT_REWARD);
  if (!read) return false;
  const wire::ReceiveSlotReward& r = read->data;
  // Played before the type is looked at, so a readable claim sounds even when its reward_type
  // matches no case below. Such a claim changes no balance and still returns true.
  SoundManager::Instance().PlaySound("getReward");
  wire::ConfigData* config = ConfigData();
  switch (static_cast<RewardType>(r.reward_type)) {
    case RewardType::ENERGY:
      if (config) {
        // reward is the new balance, not the gain, so it is assigned. The countdown is replaced
        // with it, which keeps the pair from the same answer.
        config->energy.energy = r.reward;
        config->energy.cd = r.cd;
      }
      DispatchEvent(EventType::UPDATE_ENEYGY);
      ShowRewardAnimation(RewardAnimationType::ENERGY);
      break;
    case RewardType::LANTERN:
      if (config) config->prop = r.reward;
      DispatchEvent(EventType::UPDATE_LANTERN);
      ShowRewardAnimation(RewardAnimationType::LANTERN);
      break;
    case RewardType::COIN:
      if (config) config->coin = r.reward;
      // Of the three updates only this one carries the gain: with 200 coins cached, a reward of
      // 250 and an add_reward of 50, the cache becomes 250 and the event says 50.
      DispatchEvent(EventType::UPDATE_COIN, r.add_reward);
      ShowRewardAnimation(RewardAnimationType::COIN);
      break;
  }
  return true;
}

}  // namespace pellumo
