// Rows of the game server's storage, as the command code sees them (backend-neutral).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pellumo::server {

// A player's account and balances. Days are day numbers of the server calendar (see GameClock).
struct PlayerRow {
  int user_id = 0;
  std::string device_id;
  std::int64_t created_at = 0;
  std::string user_name;
  std::string avatar;
  std::int64_t facebook_id = 0;
  std::string facebook_email;
  std::string apple_user_id;
  std::string apple_user_email;
  std::string referrer;
  int coin = 0;
  int prop = 0;               // lanterns
  int energy = 0;
  std::int64_t energy_ts = 0; // regeneration is counted from this time while below the cap
  int success_number = 0;
  int failed_number = 0;
  int best_record = 0;        // most right answers in one quiz game
  int dan = 1;
  int star = 0;
  int teaser_level = 0;
  std::int64_t gift_day = 0;  // day the gift progress belongs to
  int gift_progress = 0;
  int gift_opened = 0;        // bit i set: gift box i's free spin was used on gift_day
  std::int64_t sign_date = -1;  // day of the last sign-in, -1 = never
  int sign_day = 0;           // cycle day (1 to 7) of the last sign-in
  std::int64_t banner_claimed_at = 0;  // last "ad_reward" claim (the hub's free coins)
};

struct AuthRow {
  int user_id = 0;
  std::string device_id;
};

// The quiz game in progress (at most one per player).
struct QuizRunRow {
  int user_id = 0;
  int question_id = 0;      // the current question
  int state = 0;            // 0 = asked, waiting for the verdict; 1 = judged, waiting for the claim
  int result_type = 0;
  int question_coin = 0;
  int ad_multiple = 0;
  int right_count = 0;      // right answers in this game, the current one included once judged
  std::string asked;        // ids asked in this game, comma-separated
  std::int64_t started_at = 0;
  std::int64_t asked_at_ms = 0;  // when the current question was sent (server clock, ms)
  int removed = 0;          // wrong choices of the current question removed by a lantern
  int question_count = 1;   // questions asked in this game, the current one included
};

struct SlotPrizeRow {
  std::string rand_string;
  int user_id = 0;
  int box_index = 0;
  int spin_type = 0;
  int reward_type = 0;
  int reward = 0;
  std::int64_t created_at = 0;
  std::int64_t claimed_at = 0;  // 0 = not claimed
};

struct OfferTaskRow {
  int platform_id = 1;
  std::string transaction_id;
  int user_id = 0;
  int amount = 0;
  std::int64_t created_at = 0;
  std::int64_t claimed_at = 0;  // 0 = not claimed
};

struct MessageRow {
  std::int64_t id = 0;
  int user_id = 0;
  std::string subject;
  std::string content;
  int scenario_id = 0;
  std::int64_t time_stamps = 0;
  bool is_read = false;
};

struct RankRow {
  int user_id = 0;
  std::string user_name;
  std::string avatar;
  int dan = 0;
  int star = 0;
};

// A battle session issued by BATTLE_MATCH (the id itself is never stored, only its SHA-256).
enum class BattleSessionState : int {
  ISSUED = 0,    // paid, not used yet
  SEATED = 1,    // bound to a socket: waiting for an opponent or in a battle
  SETTLED = 2,   // the battle's result is applied
  REFUNDED = 3,  // expired unused, or its battle ended without a result (the fee went back)
};

struct BattleSessionRow {
  std::string id_hash;
  int user_id = 0;
  int scene = 0;           // 0 = free match, else the gold scene
  int fee = 0;             // coins charged
  std::int64_t day = 0;    // server day of the charge (a free match counts against it)
  int state = 0;           // BattleSessionState
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

struct BattleStatsRow {
  int user_id = 0;
  int win_repeat = 0;  // consecutive wins up to now
  int wins = 0;
  int losses = 0;
  int draws = 0;
};

// One person's result of one battle.
struct BattleResultRow {
  std::string room_id;
  int user_id = 0;
  bool robot_opponent = false;
  int scene = 0;
  int scores = 0;
  int outcome = 0;  // 1 win, 0 loss, 2 draw
  bool abandoned = false;  // this player left the battle
  int add_coin = 0;
  int dan = 0;
  int star = 0;
  std::int64_t created_at = 0;
};

// A withdrawal in the review queue: a cash-out of coins, or a won draw prize. The payout account
// is personal data: it stays in this database, is never logged, and operators see it masked
// except in the review queue itself.
enum class WithdrawalKind : int { CASH_OUT = 1, DRAW_PRIZE = 2 };
// submitted -> approved -> paid; submitted or approved -> rejected (a cash-out's coins go back).
enum class WithdrawalState : int { SUBMITTED = 1, APPROVED = 2, PAID = 3, REJECTED = 4 };

struct WithdrawalRow {
  std::int64_t id = 0;
  int user_id = 0;
  int kind = static_cast<int>(WithdrawalKind::CASH_OUT);
  std::int64_t ref_id = 0;  // a draw prize: the won ticket (one open or paid withdrawal each); 0 for a cash-out
  int cash = 0;             // hundredths of the currency
  std::string unit = "$";
  int coins = 0;            // coins reserved by a cash-out, given back on rejection; 0 for a prize
  std::string account;      // the payout account (an e-mail address)
  std::int64_t social_id = 0;  // the player's social-login id at submission
  int state = static_cast<int>(WithdrawalState::SUBMITTED);
  std::string reason;       // why it was rejected, as mailed to the player
  std::int64_t created_at = 0;
  std::int64_t created_day = 0;  // server day of the submission (the daily limits count it)
  std::int64_t updated_at = 0;
  bool share_prompted = false;  // a paid one has asked the player to share it once
};

// One change of a withdrawal's state, written once per state.
struct WithdrawalEventRow {
  std::int64_t withdrawal_id = 0;
  int state = 0;
  std::int64_t at = 0;
  std::string actor;   // "player", or "operator"
  std::string reason;
};

// Coins of one day and source: paid to players, and spent by them.
struct CoinFlowRow {
  std::int64_t day = 0;
  std::string source;
  long long paid = 0;
  long long spent = 0;
};

// Which withdrawals a listing returns, newest first. 0 = any.
struct WithdrawalFilter {
  int user_id = 0;
  int state = 0;
  int kind = 0;
  int limit = 100;
};

// One period of a dollar draw ticket. The seed is secret until the period is drawn; its hash is
// published from the opening.
struct DrawPeriodRow {
  int ticket_id = 0;
  int period = 0;            // from 1
  std::string seed;          // 64 hex characters
  std::string seed_hash;     // hex SHA-256 of the seed bytes
  std::int64_t opened_at = 0;
  std::int64_t closes_at = 0;  // end of staking
  std::int64_t draws_at = 0;
  int state = 0;             // 0 staking, 1 waiting for the draw, 2 drawn
  // The terms, fixed when the period opens.
  int bouns = 0;
  std::string bouns_unit;
  int house_weight = 0;
  // The result (state 2).
  std::int64_t total_weight = 0;
  std::int64_t roll = 0;
  int winner_seq = 0;        // the winning stake's position from 1; 0 nobody (the house)
  int winner_user_id = 0;
  std::string digest;
  std::int64_t drawn_at = 0;
};

struct DrawStakeRow {
  std::int64_t id = 0;  // the order stakes were taken in
  int ticket_id = 0;
  int period = 0;
  int user_id = 0;
  int coins = 0;
  std::int64_t created_at = 0;
};

// A participant of a period: the player's stakes added up, first stake first.
struct DrawParticipantRow {
  int user_id = 0;
  std::string user_name;
  std::string avatar;
  int coins = 0;
  int stakes = 0;
  std::int64_t first_at = 0;
};

// A won prize. It is withdrawn through the review queue (a withdrawal of kind DRAW_PRIZE whose
// ref_id is win_id); while it has no withdrawal that is not rejected it can be withdrawn.
struct DrawWinRow {
  int win_id = 0;
  int ticket_id = 0;
  int period = 0;
  int user_id = 0;
  int bouns = 0;
  std::string bouns_unit;
  std::int64_t won_at = 0;
};

// A player's slot seed of one day.
struct SlotSeedRow {
  std::int64_t day = 0;
  std::string seed;  // 64 hex characters
};

}  // namespace pellumo::server
