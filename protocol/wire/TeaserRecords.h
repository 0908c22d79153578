// Records of the teaser commands TEASER_RECEIVE_REWARD, TEASER_PASS and TEASER_GET_TIP (which
// sends a bare SendForm).
#pragma once

#include "protocol/wire/SendForm.h"

namespace pellumo::wire {

struct TeaserReceiveRewardForm : SendForm {
  int level_id = 0;   // the level completed
  int is_double = 0;  // 1 when the player watched the doubling ad
  bool operator==(const TeaserReceiveRewardForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(TeaserReceiveRewardForm, SendForm, level_id, is_double);

struct TeaserPassForm : SendForm {
  int level_id = 0;  // the level skipped
  bool operator==(const TeaserPassForm&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(TeaserPassForm, SendForm, level_id);

struct TeaserReceiveReward {
  int coin = 0;      // the coin balance after payment
  int add_coin = 0;  // coins paid now
  bool operator==(const TeaserReceiveReward&) const = default;
};
PELLUMO_WIRE_RECORD(TeaserReceiveReward, coin, add_coin);

struct TeaserReceiveRewardData {
  int code = 0;
  TeaserReceiveReward data;
  bool operator==(const TeaserReceiveRewardData&) const = default;
};
PELLUMO_WIRE_RECORD(TeaserReceiveRewardData, code, data);

// The answer of TEASER_PASS and of TEASER_GET_TIP.
struct TeaserUseLantern {
  int prop = 0;  // the lantern balance after payment
  bool operator==(const TeaserUseLantern&) const = default;
};
PELLUMO_WIRE_RECORD(TeaserUseLantern, prop);

struct TeaserUseLanternData {
  int code = 0;
  TeaserUseLantern data;
  bool operator==(const TeaserUseLanternData&) const = default;
};
PELLUMO_WIRE_RECORD(TeaserUseLanternData, code, data);

}  // namespace pellumo::wire
