// Records of the slot machine commands SLOT_CONFIG, SLOT_SUBMIT and RECEIVE_SLOT_REWARD.
#pragma once

#include "protocol/wire/SendForm.h"
#include "protocol/wire/Shared.h"

namespace pellumo::wire {

struct SlotSubmitForm : SendForm {
  int type = 0;       // 1 = spin paid by a rewarded ad, 2 = the gift box's free spin
  int box_index = 0;  // gift box 0 to 2
  bool operator==(const SlotSubmitForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(SlotSubmitForm, SendForm, type, box_index);

struct SlotReward {
  int reward_type = 0;      // 0 no prize, 1 coins, 2 lanterns, 3 energy
  std::string rand_string;  // single-use token claiming this prize ("" without a prize)
  int reward = 0;           // amount shown to the player
  bool operator==(const SlotReward&) const = default;
};
PELLUMO_WIRE_RECORD(SlotReward, reward_type, rand_string, reward);

struct SlotSubmit {
  std::vector<int> multiples;  // the stop symbols of reels 1, 2 and 3
  SlotReward reward_info;
  Energy energy;
  int ad_spins_left = -1;      // ad-paid spins still allowed today after this one; -1 not known
  bool operator==(const SlotSubmit&) const = default;
};
PELLUMO_WIRE_RECORD(SlotSubmit, multiples, reward_info, energy, ad_spins_left);

struct SlotSubmitData {
  int code = 0;
  SlotSubmit data;
  bool operator==(const SlotSubmitData&) const = default;
};
PELLUMO_WIRE_RECORD(SlotSubmitData, code, data);

struct ReceiveSlotRewardForm : SendForm {
  std::string rand_string;
  int is_double = 0;  // 1 when claimed after the doubling ad
  bool operator==(const ReceiveSlotRewardForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(ReceiveSlotRewardForm, SendForm, rand_string, is_double);

struct ReceiveSlotReward {
  int reward_type = 0;  // 1 coins, 2 lanterns, 3 energy
  int add_reward = 0;   // amount credited
  int reward = 0;       // the new balance of that currency
  int cd = 0;           // energy countdown (energy prizes)
  bool operator==(const ReceiveSlotReward&) const = default;
};
PELLUMO_WIRE_RECORD(ReceiveSlotReward, reward_type, add_reward, reward, cd);

struct ReceiveSlotRewardData {
  int code = 0;
  ReceiveSlotReward data;
  bool operator==(const ReceiveSlotRewardData&) const = default;
};
PELLUMO_WIRE_RECORD(ReceiveSlotRewardData, code, data);

// SLOT_CONFIG sends a bare SendForm.
struct SlotConfig {
  int ad_count = 0;      // ad-paid spins used today
  int max_ad_count = 0;  // ad-paid spins allowed per day
  bool operator==(const SlotConfig&) const = default;
};
PELLUMO_WIRE_RECORD(SlotConfig, ad_count, max_ad_count);

struct SlotConfigData {
  int code = 0;
  SlotConfig data;
  bool operator==(const SlotConfigData&) const = default;
};
PELLUMO_WIRE_RECORD(SlotConfigData, code, data);

}  // namespace pellumo::wire
