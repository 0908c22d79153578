// Records of the leaderboard command RANK (a bare SendForm request).
#pragma once

#include "protocol/wire/SendForm.h"
#include "protocol/wire/Shared.h"

namespace pellumo::wire {

struct RankItemData {
  int rank = 0;  // place from 1; 0 when not ranked
  int user_id = 0;
  std::string icon_url;
  std::string name;
  Dan dan;
  bool operator==(const RankItemData&) const = default;
};
PELLUMO_WIRE_RECORD(RankItemData, rank, user_id, icon_url, name, dan);

struct RankData {
  RankItemData self;               // the player's own entry
  std::vector<RankItemData> list;  // the leaderboard in order
  bool operator==(const RankData&) const = default;
};
PELLUMO_WIRE_RECORD(RankData, self, list);

struct RankReceive {
  int code = 0;
  RankData data;
  bool operator==(const RankReceive&) const = default;
};
PELLUMO_WIRE_RECORD(RankReceive, code, data);

}  // namespace pellumo::wire
