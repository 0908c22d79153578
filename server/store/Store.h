// The storage interface of the game server. Command code works on a transaction (StoreTx) and
// never sees SQL; SQLite is the default backend, and another backend (PostgreSQL) implements the
// same two classes.
//
// Failures of the storage itself (disk full, corrupt file) throw StoreError; the command layer
// turns them into the INTERNAL answer and nothing of the transaction is kept.
#pragma once

#include "server/store/StoreRows.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace pellumo::server {

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One transaction. Destroying it without Commit rolls everything back. A write transaction holds
// the database's write lock from its start, so its reads cannot be changed under it by another
// request: read, decide, write is safe inside one.
class StoreTx {
 public:
  virtual ~StoreTx() = default;
  virtual void Commit() = 0;

  // Accounts.
  virtual std::optional<int> FindUserByDevice(std::string_view device_id) = 0;
  virtual std::optional<AuthRow> FindUserByTokenHash(std::string_view token_hash) = 0;
  virtual int CreateUser(const PlayerRow& initial, std::string_view token_hash) = 0;  // returns the id
  virtual void SetTokenHash(int user_id, std::string_view token_hash) = 0;
  virtual std::optional<PlayerRow> LoadPlayer(int user_id) = 0;
  virtual void SavePlayer(const PlayerRow& player) = 0;

  // Per-player daily counters (ad rewards per key, ad-paid slot spins).
  virtual int GetCounter(int user_id, std::string_view name, std::int64_t day) = 0;
  virtual void SetCounter(int user_id, std::string_view name, std::int64_t day, int value) = 0;

  // The quiz game in progress.
  virtual std::optional<QuizRunRow> LoadQuizRun(int user_id) = 0;
  virtual void SaveQuizRun(const QuizRunRow& run) = 0;
  virtual void DeleteQuizRun(int user_id) = 0;

  // Slot prizes, claimed once by their token.
  virtual void InsertSlotPrize(const SlotPrizeRow& prize) = 0;
  virtual std::optional<SlotPrizeRow> LoadSlotPrize(std::string_view rand_string) = 0;
  // True when the prize was unclaimed and is now claimed.
  virtual bool MarkSlotPrizeClaimed(std::string_view rand_string, std::int64_t now) = 0;

  // Offer-wall tasks credited by the provider's postback.
  virtual bool InsertOfferTask(const OfferTaskRow& task) = 0;  // false when already recorded
  virtual std::vector<OfferTaskRow> PendingOfferTasks(int user_id) = 0;
  // True when the task exists, belongs to `user_id`, was unclaimed and is now claimed.
  virtual bool MarkOfferTaskClaimed(int platform_id, std::string_view transaction_id, int user_id,
                                    std::int64_t now) = 0;
  virtual std::optional<OfferTaskRow> LoadOfferTask(int platform_id, std::string_view transaction_id) = 0;

  // Mail, newest first.
  virtual void InsertMessage(const MessageRow& message) = 0;
  virtual std::vector<MessageRow> ListMessages(int user_id, int offset, int limit) = 0;
  virtual int CountUnreadMessages(int user_id) = 0;
  virtual void MarkMessagesRead(int user_id) = 0;

  // Sign-in claims: false when the player has already signed on `day`.
  virtual bool InsertSignClaim(int user_id, std::int64_t day, int cycle_day, std::int64_t now) = 0;

  // Players whose name contains `text` (as given, no patterns), oldest account first.
  virtual std::vector<RankRow> FindPlayersByName(std::string_view text, int limit) = 0;

  // Teaser levels paid: false (and nothing recorded) when `level` was paid to the player before.
  virtual bool InsertTeaserPaid(int user_id, int level, int coins, std::int64_t now) = 0;

  // Leaderboard: players by dan, then stars, then the older account first.
  virtual std::vector<RankRow> TopPlayers(int limit) = 0;
  virtual int PlayersAhead(int dan, int star, int user_id) = 0;

  // Audit log of coin purchases. A non-empty order id is taken once: false (and nothing
  // recorded) when it was used before.
  virtual bool InsertPurchase(int user_id, std::string_view product_id, int cost, std::string_view order_id,
                              std::int64_t now) = 0;

  // Battles: sessions (looked up by the SHA-256 of their id), per-player statistics, results.
  virtual void InsertBattleSession(const BattleSessionRow& session) = 0;
  virtual std::optional<BattleSessionRow> LoadBattleSession(std::string_view id_hash) = 0;
  // Moves a session from `from` to `to`; false when it was not in `from`.
  virtual bool SetBattleSessionState(std::string_view id_hash, BattleSessionState from, BattleSessionState to,
                                     std::int64_t now) = 0;
  // Sessions in `state` created before `created_before`, oldest first, at most `limit`.
  virtual std::vector<BattleSessionRow> BattleSessionsInState(BattleSessionState state, std::int64_t created_before,
                                                              int limit) = 0;
  virtual BattleStatsRow LoadBattleStats(int user_id) = 0;  // all zeros before the first battle
  virtual void SaveBattleStats(const BattleStatsRow& stats) = 0;
  virtual void InsertBattleResult(const BattleResultRow& result) = 0;

  // Dollar draw periods, numbered from 1 per ticket.
  virtual std::optional<DrawPeriodRow> LatestDrawPeriod(int ticket_id) = 0;
  virtual std::optional<DrawPeriodRow> LoadDrawPeriod(int ticket_id, int period) = 0;
  virtual void InsertDrawPeriod(const DrawPeriodRow& period) = 0;
  // Writes the state and the result of an existing period.
  virtual void SaveDrawPeriod(const DrawPeriodRow& period) = 0;
  // Newest first; ticket 0: every ticket's.
  virtual std::vector<DrawPeriodRow> RecentDrawPeriods(int ticket_id, int limit) = 0;
  // Stakes, in the order they were taken; participants by their first stake.
  virtual void InsertDrawStake(const DrawStakeRow& stake) = 0;
  virtual std::vector<DrawStakeRow> DrawStakes(int ticket_id, int period) = 0;
  virtual std::vector<DrawParticipantRow> DrawParticipants(int ticket_id, int period) = 0;
  virtual std::int64_t DrawStakeTotal(int ticket_id, int period) = 0;
  // One player's stakes in a period (coins 0 when none), and the last period they staked in (0 none).
  virtual DrawParticipantRow PlayerDrawStake(int user_id, int ticket_id, int period) = 0;
  virtual int LatestStakedPeriod(int user_id, int ticket_id) = 0;
  // Won prizes. The oldest open one is the player's oldest prize of the ticket without a
  // withdrawal that is submitted, approved or paid.
  virtual int InsertDrawWin(const DrawWinRow& win) = 0;  // returns win_id
  virtual std::optional<DrawWinRow> LoadDrawWin(int win_id) = 0;
  virtual std::optional<DrawWinRow> DrawWinOfPeriod(int ticket_id, int period) = 0;
  virtual std::optional<DrawWinRow> OldestOpenDrawWin(int user_id, int ticket_id) = 0;
  virtual std::vector<DrawWinRow> RecentDrawWins(int limit) = 0;  // newest first
  // The last drawn period whose result the player has seen (continue); 0 none.
  virtual int DrawSeenPeriod(int user_id, int ticket_id) = 0;
  virtual void SetDrawSeenPeriod(int user_id, int ticket_id, int period) = 0;

  // Slot seeds, one per player and day. InsertSlotSeed is false when the day has one already.
  virtual std::optional<std::string> LoadSlotSeed(int user_id, std::int64_t day) = 0;
  virtual bool InsertSlotSeed(int user_id, std::int64_t day, std::string_view seed) = 0;
  // The player's seeds of days before `before_day`, newest first.
  virtual std::vector<SlotSeedRow> PastSlotSeeds(int user_id, std::int64_t before_day, int limit) = 0;

  // The withdrawal review queue. InsertWithdrawal returns the new id, or 0 when a draw prize
  // (kind, ref_id) already has a withdrawal that is not rejected.
  virtual std::int64_t InsertWithdrawal(const WithdrawalRow& withdrawal) = 0;
  virtual std::optional<WithdrawalRow> LoadWithdrawal(std::int64_t id) = 0;
  // The withdrawal of a draw prize that is submitted, approved or paid, if any.
  virtual std::optional<WithdrawalRow> FindActiveWithdrawal(int kind, std::int64_t ref_id) = 0;
  // Moves `id` from state `from` to `to` (with the rejection reason); false when it was not in
  // `from` any more, so two operators acting at once change it once.
  virtual bool UpdateWithdrawalState(std::int64_t id, int from, int to, std::string_view reason,
                                     std::int64_t now) = 0;
  // False (and nothing written) when the withdrawal already has an event of that state.
  virtual bool InsertWithdrawalEvent(const WithdrawalEventRow& event) = 0;
  virtual std::vector<WithdrawalEventRow> WithdrawalEvents(std::int64_t id) = 0;
  virtual std::vector<WithdrawalRow> ListWithdrawals(const WithdrawalFilter& filter) = 0;
  // Withdrawals of `user_id` (0: of everyone) submitted on `day` and not rejected, and the sum
  // of their cash.
  virtual int CountWithdrawalsOnDay(int user_id, std::int64_t day) = 0;
  virtual long long CashWithdrawnOnDay(std::int64_t day) = 0;
  // Withdrawals of the player that are submitted or approved.
  virtual int CountOpenWithdrawals(int user_id) = 0;
  // How many withdrawals are in each state: (state, count).
  virtual std::vector<std::pair<int, int>> CountWithdrawalsByState() = 0;
  // Marks the player's paid withdrawals that have not asked to be shared yet; returns how many.
  virtual int TakeSharePrompts(int user_id) = 0;

  // Request nonces kept to refuse replays across every process on this database: false (and
  // nothing written) when `nonce` is kept already. PruneRequestNonces deletes those that expired
  // before `now`, at most `limit`, and returns how many.
  virtual bool InsertRequestNonce(std::string_view nonce, std::int64_t expires_at) = 0;
  virtual int PruneRequestNonces(std::int64_t now, int limit) = 0;

  // Coins paid to and spent by players per server day and source (the operator's figures).
  // SavePlayer adds every change of a balance under the LedgerScope of the thread.
  virtual std::vector<CoinFlowRow> CoinFlows(std::int64_t from_day) = 0;
};

// What the coin changes saved on this thread are counted as: the command (or the operator's
// action) being served and the server day. Without a scope nothing is counted.
class LedgerScope {
 public:
  LedgerScope(std::string source, std::int64_t day) : previous_(current_) {
    mine_ = {std::move(source), day};
    current_ = &mine_;
  }
  ~LedgerScope() { current_ = previous_; }
  LedgerScope(const LedgerScope&) = delete;
  LedgerScope& operator=(const LedgerScope&) = delete;

  struct Entry {
    std::string source;
    std::int64_t day = 0;
  };
  // The innermost scope of this thread, or null.
  static const Entry* Current() { return current_; }

 private:
  Entry mine_;
  const Entry* previous_;
  static inline thread_local const Entry* current_ = nullptr;
};

class Store {
 public:
  virtual ~Store() = default;
  // `write` = the transaction will change something (takes the write lock at once).
  virtual std::unique_ptr<StoreTx> Begin(bool write) = 0;
  // The account of a session token's hash, as FindUserByTokenHash finds it in a read transaction
  // of its own. A backend may answer from memory for a token it has verified before, as long as it
  // forgets the token once it has been replaced.
  virtual std::optional<AuthRow> FindUserByToken(std::string_view token_hash) {
    return Begin(false)->FindUserByTokenHash(token_hash);
  }
  // True when other server processes use this database too: what must hold across all of them
  // (request nonces, verified tokens) is then looked up in the database, not in this process.
  virtual bool SharedByProcesses() const { return false; }
  // Keeps a request nonce until `expires_at` in a transaction of its own, first pruning up to 1000
  // nonces that expired before `prune_before` (0: no pruning); false when it is kept already (a
  // replay). A backend may do it without its database-wide write lock: the nonce's unique key is
  // the whole guard.
  virtual bool RememberRequestNonce(std::string_view nonce, std::int64_t expires_at, std::int64_t prune_before) {
    auto tx = Begin(true);
    if (prune_before > 0) tx->PruneRequestNonces(prune_before, 1000);
    const bool fresh = tx->InsertRequestNonce(nonce, expires_at);
    tx->Commit();
    return fresh;
  }
  // True after the storage failed a write (disk full, I/O error, read-only) until a write
  // transaction commits again; /healthz reports it.
  virtual bool WritesFailing() const { return false; }
};

}  // namespace pellumo::server
