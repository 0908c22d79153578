// Records of the daily sign-in commands SIGN_CONFIG and SIGN_REWARD.
#pragma once

#include "protocol/wire/SendForm.h"

namespace pellumo::wire {

// One day of the seven-day cycle. Every field defaults to 1 when absent.
struct SignData {
  int ad_mutiple = 1;   // multiplier when the player watches the ad
  int reward = 1;       // coins of that day
  int reward_type = 1;  // RewardType of the day's main reward
  int prop = 1;         // lanterns of that day
  int day = 1;          // 1 to 7
  int status = 1;       // SignStatus
  bool operator==(const SignData&) const = default;
};
PELLUMO_WIRE_RECORD(SignData, ad_mutiple, reward, reward_type, prop, day, status);

struct SignConfigData {
  std::vector<SignData> list;
  bool operator==(const SignConfigData&) const = default;
};
PELLUMO_WIRE_RECORD(SignConfigData, list);

struct SignConfig {
  int code = 0;
  SignConfigData data;
  bool operator==(const SignConfig&) const = default;
};
PELLUMO_WIRE_RECORD(SignConfig, code, data);

struct SignRewardForm : SendForm {
  int day = 0;
  int ad_mutiple = 0;  // 1 when the multiplier ad was watched
  bool operator==(const SignRewardForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(SignRewardForm, SendForm, day, ad_mutiple);

struct SignRewardData {
  int reward = 0;  // the coin balance after the reward
  int reward_type = 1;
  int add_coin = 0;
  int add_prop = 0;
  bool operator==(const SignRewardData&) const = default;
};
PELLUMO_WIRE_RECORD(SignRewardData, reward, reward_type, add_coin, add_prop);

struct SignReward {
  int code = 0;
  SignRewardData data;
  bool operator==(const SignReward&) const = default;
};
PELLUMO_WIRE_RECORD(SignReward, code, data);

}  // namespace pellumo::wire
