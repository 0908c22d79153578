// What the server publishes beside the dollar draw's and the slot machine's answers so that their
// outcomes can be checked afterwards (docs/fairness.md; pellumo-verify). The client's records
// leave these keys out and the client ignores them when it reads an answer.
#pragma once

#include "protocol/wire/DrawRecords.h"
#include "protocol/wire/SlotRecords.h"

#include <cstdint>

namespace pellumo::wire {

// One stake of a period, in the order the server took it.
struct DrawStakeProof {
  int seq = 0;  // position from 1
  int user_id = 0;
  int coins = 0;
  std::int64_t time = 0;  // Unix seconds
  bool operator==(const DrawStakeProof&) const = default;
};
PELLUMO_WIRE_RECORD(DrawStakeProof, seq, user_id, coins, time);

// A period's inputs and, once drawn, its seed and result.
struct DrawProof {
  std::string scheme;     // "pellumo-draw-1"
  int tickets_id = 0;
  int period = 0;
  std::string seed_hash;  // hex SHA-256 of the seed, published from the opening
  std::string seed;       // hex; "" until the period is drawn
  int house_weight = 0;   // the sponsor's weight: nobody wins when the roll falls on it
  std::vector<DrawStakeProof> stakes;
  std::int64_t opened_at = 0;
  std::int64_t closes_at = 0;
  std::int64_t draws_at = 0;
  int drawn = 0;          // 1 once drawn; the fields below are set then
  std::int64_t total_weight = 0;
  std::string digest;
  std::int64_t roll = 0;
  int winner_seq = 0;     // 0: nobody won
  int winner_user_id = 0;
  bool operator==(const DrawProof&) const = default;
};
PELLUMO_WIRE_RECORD(DrawProof, scheme, tickets_id, period, seed_hash, seed, house_weight, stakes, opened_at, closes_at,
                    draws_at, drawn, total_weight, digest, roll, winner_seq, winner_user_id);

// The detail as the server sends it.
struct DollarWinDetailProved : DollarWinDetail {
  int period = 0;
  DrawProof fairness;
  bool operator==(const DollarWinDetailProved&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(DollarWinDetailProved, DollarWinDetail, period, fairness);

// A ticket as the list sends it: the commitment of the period shown.
struct DollarWinItemProved : DollarWinItemData {
  std::string seed_hash;
  bool operator==(const DollarWinItemProved&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(DollarWinItemProved, DollarWinItemData, seed_hash);

struct DollarWinProved {
  std::vector<DollarWinItemProved> list;
  bool operator==(const DollarWinProved&) const = default;
};
PELLUMO_WIRE_RECORD(DollarWinProved, list);

struct SlotWeightProof {
  int symbol = 0;  // 0: no prize
  int weight = 0;
  bool operator==(const SlotWeightProof&) const = default;
};
PELLUMO_WIRE_RECORD(SlotWeightProof, symbol, weight);

// The inputs of one spin.
struct SlotSpinProof {
  std::string scheme;     // "pellumo-slot-1"
  int user_id = 0;
  std::int64_t day = 0;   // the server's day number
  int nonce = 0;          // the player's spin of that day, from 1
  int box_index = 0;
  int type = 0;           // 1 ad spin, 2 free spin
  std::string seed_hash;  // the day's commitment
  std::vector<SlotWeightProof> weights;  // the table the spin was drawn from, in order
  std::vector<int> prizes;               // what symbols 1 to 4 pay
  std::string digest;                    // hex block 0 of the spin's stream: changes with any input
  bool operator==(const SlotSpinProof&) const = default;
};
PELLUMO_WIRE_RECORD(SlotSpinProof, scheme, user_id, day, nonce, box_index, type, seed_hash, weights, prizes, digest);

struct SlotSubmitProved : SlotSubmit {
  SlotSpinProof fairness;
  bool operator==(const SlotSubmitProved&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(SlotSubmitProved, SlotSubmit, fairness);

// A past day's seed, revealed.
struct SlotSeedReveal {
  std::int64_t day = 0;
  std::string seed_hash;
  std::string seed;
  bool operator==(const SlotSeedReveal&) const = default;
};
PELLUMO_WIRE_RECORD(SlotSeedReveal, day, seed_hash, seed);

// SLOT_CONFIG as the server sends it: today's commitment and the seeds of the player's past days.
struct SlotConfigProved : SlotConfig {
  std::int64_t day = 0;
  std::string seed_hash;
  std::vector<SlotSeedReveal> past_seeds;  // newest first
  bool operator==(const SlotConfigProved&) const = default;
};
PELLUMO_WIRE_RECORD_EXTENDS(SlotConfigProved, SlotConfig, day, seed_hash, past_seeds);

}  // namespace pellumo::wire
