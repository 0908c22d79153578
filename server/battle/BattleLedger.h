// The battle server's database work, each step one transaction: seating a session (single use),
// the lantern aid, applying a result exactly once, and giving fees back for sessions whose
// battle never produced a result.
#pragma once

#include "protocol/wire/BattleRecords.h"
#include "server/api/Result.h"
#include "server/battle/BattleScoring.h"
#include "server/rules/GameConfig.h"
#include "server/store/Store.h"

#include <array>
#include <optional>
#include <string>

namespace pellumo::server {

// A session that "matching" has just bound, with what its seat shows.
struct SeatedSession {
  int user_id = 0;
  int scene = 0;
  int fee = 0;
  std::string name;
  std::string avatar;
  wire::Dan dan;
};

// One person's seat of a finished battle.
struct SettleSeat {
  std::string secret;  // the session id
  int user_id = 0;
  int scene = 0;
  int fee = 0;
  int scores = 0;
  BattleOutcome outcome = BattleOutcome::LOSS;
  bool leaver = false;
};

class BattleLedger {
 public:
  BattleLedger(const GameConfig& config, Store& store) : config_(config), store_(store) {}

  // The session of `secret` when it is unused and unexpired; it is then SEATED. An expired one
  // is refunded on the spot. Refusals carry the "businessError" code and text.
  Result<SeatedSession> Seat(const std::string& secret, std::int64_t now);
  // A seated session whose player left before a battle began becomes unused again.
  void Unseat(const std::string& secret, std::int64_t now);
  // Takes `cost` lanterns: the count left, or nothing when the player has fewer.
  std::optional<int> ChargeLanterns(int user_id, int cost);
  // Applies a finished battle in one transaction: coins, rank, streak, the result rows. A seat
  // whose session is no longer SEATED (settled or refunded before) gets nothing.
  std::array<std::optional<wire::BalanceInfo>, 2> Settle(const std::string& room_id, bool robotOpponent,
                                                         const std::array<std::optional<SettleSeat>, 2>& seats,
                                                         std::int64_t now);
  // Refunds unused sessions older than the session lifetime; returns how many.
  int RefundExpired(std::int64_t now);
  // Refunds every seated session: at start, the battles of an earlier run are gone.
  int RefundSeated(std::int64_t now);

 private:
  bool Refund(StoreTx& tx, const BattleSessionRow& row, BattleSessionState from, std::int64_t now);
  int RefundAll(BattleSessionState state, std::int64_t createdBefore, std::int64_t now);

  const GameConfig& config_;
  Store& store_;
};

}  // namespace pellumo::server
