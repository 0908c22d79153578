#include "server/store/PgStore.h"

#include "server/store/PgConnection.h"
#include "server/store/PgDrawQueries.h"
#include "server/store/PgMigrations.h"
#include "server/store/PgWork.h"

#include <cassert>
#include <regex>
#include <unordered_map>

namespace pellumo::server {
namespace {

constexpr const char* kPlayerColumns =
    "id, device_id, created_at, user_name, avatar, facebook_id, facebook_email, apple_user_id, apple_user_email, "
    "referrer, coin, prop, energy, energy_ts, success_number, failed_number, best_record, dan, star, teaser_level, "
    "gift_day, gift_progress, gift_opened, sign_date, sign_day, banner_claimed_at";

PlayerRow ReadPlayer(const pqxx::row& r) {
  PlayerRow p;
  p.user_id = r[0].as<int>();
  p.device_id = r[1].as<std::string>();
  p.created_at = r[2].as<std::int64_t>();
  p.user_name = r[3].as<std::string>();
  p.avatar = r[4].as<std::string>();
  p.facebook_id = r[5].as<std::int64_t>();
  p.facebook_email = r[6].as<std::string>();
  p.apple_user_id = r[7].as<std::string>();
  p.apple_user_email = r[8].as<std::string>();
  p.referrer = r[9].as<std::string>();
  p.coin = r[10].as<int>();
  p.prop = r[11].as<int>();
  p.energy = r[12].as<int>();
  p.energy_ts = r[13].as<std::int64_t>();
  p.success_number = r[14].as<int>();
  p.failed_number = r[15].as<int>();
  p.best_record = r[16].as<int>();
  p.dan = r[17].as<int>();
  p.star = r[18].as<int>();
  p.teaser_level = r[19].as<int>();
  p.gift_day = r[20].as<std::int64_t>();
  p.gift_progress = r[21].as<int>();
  p.gift_opened = r[22].as<int>();
  p.sign_date = r[23].as<std::int64_t>();
  p.sign_day = r[24].as<int>();
  p.banner_claimed_at = r[25].as<std::int64_t>();
  return p;
}

constexpr const char* kBattleColumns = "encode(id_hash, 'hex'), user_id, scene, fee, day, state, created_at, updated_at";

BattleSessionRow ReadBattleSession(const pqxx::row& r) {
  BattleSessionRow b;
  b.id_hash = pg::Unhex(r[0].as<std::string>());
  b.user_id = r[1].as<int>();
  b.scene = r[2].as<int>();
  b.fee = r[3].as<int>();
  b.day = r[4].as<std::int64_t>();
  b.state = r[5].as<int>();
  b.created_at = r[6].as<std::int64_t>();
  b.updated_at = r[7].as<std::int64_t>();
  return b;
}

constexpr const char* kWithdrawalColumns =
    "id, user_id, kind, ref_id, cash, unit, coins, account, social_id, state, reason, created_at, created_day, "
    "updated_at, share_prompted";

WithdrawalRow ReadWithdrawal(const pqxx::row& r) {
  WithdrawalRow w;
  w.id = r[0].as<std::int64_t>();
  w.user_id = r[1].as<int>();
  w.kind = r[2].as<int>();
  w.ref_id = r[3].as<std::int64_t>();
  w.cash = r[4].as<int>();
  w.unit = r[5].as<std::string>();
  w.coins = r[6].as<int>();
  w.account = r[7].as<std::string>();
  w.social_id = r[8].as<std::int64_t>();
  w.state = r[9].as<int>();
  w.reason = r[10].as<std::string>();
  w.created_at = r[11].as<std::int64_t>();
  w.created_day = r[12].as<std::int64_t>();
  w.updated_at = r[13].as<std::int64_t>();
  w.share_prompted = r[14].as<int>() != 0;
  return w;
}

std::string S(std::string_view text) { return std::string(text); }

}  // namespace

class PgTx : public StoreTx {
 public:
  PgTx(PgStore& store, PgStore::Slot* slot, bool write)
      : store_(store), slot_(slot), write_(write) {
    try {
      store_.Reopen(*slot_);
      try {
        w_ = std::make_unique<PgWork>(**slot_, write, store_.writesFailing_);
      } catch (const StoreError&) {
        // A pooled connection the server closed while it was idle (a restart, a fail-over) fails
        // at BEGIN, before anything was done: a new connection takes its place at once.
        if (!(*slot_)->broken()) throw;
        store_.Reopen(*slot_);
        w_ = std::make_unique<PgWork>(**slot_, write, store_.writesFailing_);
      }
    } catch (...) {
      Release();
      throw;
    }
  }
  ~PgTx() override {
    w_.reset();
    Release();
  }

  // Keeps this process's writer mutex until the transaction ends.
  void TakeWriteLock(std::unique_lock<std::mutex> lock) { writeLock_ = std::move(lock); }

  void Commit() override {
    assert(!done_ && "Commit called twice");
    w_->Commit();
    done_ = true;
  }

  std::optional<int> FindUserByDevice(std::string_view device_id) override {
    auto r = w_->Run("SELECT id FROM users WHERE device_id = $1", S(device_id));
    if (r.empty()) return std::nullopt;
    return r[0][0].as<int>();
  }

  std::optional<AuthRow> FindUserByTokenHash(std::string_view token_hash) override {
    auto r = w_->Run("SELECT id, device_id FROM users WHERE token_hash = decode($1, 'hex')", pg::Hex(token_hash));
    if (r.empty()) return std::nullopt;
    return AuthRow{r[0][0].as<int>(), r[0][1].as<std::string>()};
  }

  int CreateUser(const PlayerRow& p, std::string_view token_hash) override {
    auto r = w_->Run(
        "INSERT INTO users (device_id, token_hash, created_at, user_name, coin, prop, energy, energy_ts, dan, star) "
        "VALUES ($1, decode($2, 'hex'), $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id",
        p.device_id, pg::Hex(token_hash), p.created_at, p.user_name, p.coin, p.prop, p.energy, p.energy_ts, p.dan,
        p.star);
    return r[0][0].as<int>();
  }

  void SetTokenHash(int user_id, std::string_view token_hash) override {
    w_->Run("UPDATE users SET token_hash = decode($1, 'hex') WHERE id = $2", pg::Hex(token_hash), user_id);
  }

  std::optional<PlayerRow> LoadPlayer(int user_id) override {
    static const std::string sql = std::string("SELECT ") + kPlayerColumns + " FROM users WHERE id = $1";
    auto r = w_->Run(sql.c_str(), user_id);
    if (r.empty()) return std::nullopt;
    PlayerRow p = ReadPlayer(r[0]);
    coinsSeen_[p.user_id] = p.coin;
    return p;
  }

  void SavePlayer(const PlayerRow& p) override {
    if (LedgerScope::Current()) {
      auto seen = coinsSeen_.find(p.user_id);
      if (seen == coinsSeen_.end()) {
        auto before = w_->Run("SELECT coin FROM users WHERE id = $1", p.user_id);
        if (!before.empty()) seen = coinsSeen_.emplace(p.user_id, before[0][0].as<int>()).first;
      }
      if (seen != coinsSeen_.end()) {
        CountCoins(static_cast<long long>(p.coin) - seen->second);
        seen->second = p.coin;
      }
    }
    auto r = w_->Run(
        "UPDATE users SET user_name = $1, avatar = $2, facebook_id = $3, facebook_email = $4, apple_user_id = $5, "
        "apple_user_email = $6, referrer = $7, coin = $8, prop = $9, energy = $10, energy_ts = $11, "
        "success_number = $12, failed_number = $13, best_record = $14, dan = $15, star = $16, teaser_level = $17, "
        "gift_day = $18, gift_progress = $19, gift_opened = $20, sign_date = $21, sign_day = $22, "
        "banner_claimed_at = $23 WHERE id = $24",
        p.user_name, p.avatar, p.facebook_id, p.facebook_email, p.apple_user_id, p.apple_user_email, p.referrer, p.coin,
        p.prop, p.energy, p.energy_ts, p.success_number, p.failed_number, p.best_record, p.dan, p.star, p.teaser_level,
        p.gift_day, p.gift_progress, p.gift_opened, p.sign_date, p.sign_day, p.banner_claimed_at, p.user_id);
    if (r.affected_rows() != 1) throw StoreError("SavePlayer: no user " + std::to_string(p.user_id));
  }

  int GetCounter(int user_id, std::string_view name, std::int64_t day) override {
    auto r = w_->Run("SELECT value FROM counters WHERE user_id = $1 AND name = $2 AND day = $3", user_id, S(name), day);
    return r.empty() ? 0 : r[0][0].as<int>();
  }

  void SetCounter(int user_id, std::string_view name, std::int64_t day, int value) override {
    w_->Run("INSERT INTO counters (user_id, name, day, value) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (user_id, name, day) DO UPDATE SET value = excluded.value",
            user_id, S(name), day, value);
  }

  std::optional<QuizRunRow> LoadQuizRun(int user_id) override {
    auto rows = w_->Run(
        "SELECT question_id, state, result_type, question_coin, ad_multiple, right_count, asked, started_at, "
        "asked_at_ms, removed, question_count FROM quiz_runs WHERE user_id = $1",
        user_id);
    if (rows.empty()) return std::nullopt;
    const auto q = rows[0];
    QuizRunRow r;
    r.user_id = user_id;
    r.question_id = q[0].as<int>();
    r.state = q[1].as<int>();
    r.result_type = q[2].as<int>();
    r.question_coin = q[3].as<int>();
    r.ad_multiple = q[4].as<int>();
    r.right_count = q[5].as<int>();
    r.asked = q[6].as<std::string>();
    r.started_at = q[7].as<std::int64_t>();
    r.asked_at_ms = q[8].as<std::int64_t>();
    r.removed = q[9].as<int>();
    r.question_count = q[10].as<int>();
    return r;
  }

  void SaveQuizRun(const QuizRunRow& r) override {
    w_->Run("INSERT INTO quiz_runs (user_id, question_id, state, result_type, question_coin, ad_multiple, "
            "right_count, asked, started_at, asked_at_ms, removed, question_count) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) ON CONFLICT (user_id) DO UPDATE SET "
            "question_id = excluded.question_id, state = excluded.state, result_type = excluded.result_type, "
            "question_coin = excluded.question_coin, ad_multiple = excluded.ad_multiple, "
            "right_count = excluded.right_count, asked = excluded.asked, started_at = excluded.started_at, "
            "asked_at_ms = excluded.asked_at_ms, removed = excluded.removed, question_count = excluded.question_count",
            r.user_id, r.question_id, r.state, r.result_type, r.question_coin, r.ad_multiple, r.right_count, r.asked,
            r.started_at, r.asked_at_ms, r.removed, r.question_count);
  }

  void DeleteQuizRun(int user_id) override { w_->Run("DELETE FROM quiz_runs WHERE user_id = $1", user_id); }

  void InsertSlotPrize(const SlotPrizeRow& p) override {
    w_->Run("INSERT INTO slot_prizes (rand_string, user_id, box_index, spin_type, reward_type, reward, created_at) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7)",
            p.rand_string, p.user_id, p.box_index, p.spin_type, p.reward_type, p.reward, p.created_at);
  }

  std::optional<SlotPrizeRow> LoadSlotPrize(std::string_view rand_string) override {
    auto r = w_->Run(
        "SELECT user_id, box_index, spin_type, reward_type, reward, created_at, claimed_at FROM slot_prizes "
        "WHERE rand_string = $1",
        S(rand_string));
    if (r.empty()) return std::nullopt;
    SlotPrizeRow p;
    p.rand_string = std::string(rand_string);
    p.user_id = r[0][0].as<int>();
    p.box_index = r[0][1].as<int>();
    p.spin_type = r[0][2].as<int>();
    p.reward_type = r[0][3].as<int>();
    p.reward = r[0][4].as<int>();
    p.created_at = r[0][5].as<std::int64_t>();
    p.claimed_at = r[0][6].as<std::int64_t>();
    return p;
  }

  bool MarkSlotPrizeClaimed(std::string_view rand_string, std::int64_t now) override {
    return w_->Run("UPDATE slot_prizes SET claimed_at = $1 WHERE rand_string = $2 AND claimed_at = 0", now,
                   S(rand_string))
               .affected_rows() == 1;
  }

  bool InsertOfferTask(const OfferTaskRow& t) override {
    return w_->Run("INSERT INTO offer_tasks (platform_id, transaction_id, user_id, amount, created_at) "
                   "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (platform_id, transaction_id) DO NOTHING",
                   t.platform_id, t.transaction_id, t.user_id, t.amount, t.created_at)
               .affected_rows() == 1;
  }

  std::vector<OfferTaskRow> PendingOfferTasks(int user_id) override {
    // Text in byte order, as SQLite orders it, whatever the database's collation.
    auto r = w_->Run(
        "SELECT platform_id, transaction_id, amount, created_at FROM offer_tasks WHERE user_id = $1 AND "
        "claimed_at = 0 ORDER BY created_at, transaction_id COLLATE \"C\"",
        user_id);
    std::vector<OfferTaskRow> tasks;
    for (const auto& q : r)
      tasks.push_back({q[0].as<int>(), q[1].as<std::string>(), user_id, q[2].as<int>(), q[3].as<std::int64_t>(), 0});
    return tasks;
  }

  bool MarkOfferTaskClaimed(int platform_id, std::string_view transaction_id, int user_id, std::int64_t now) override {
    return w_->Run("UPDATE offer_tasks SET claimed_at = $1 WHERE platform_id = $2 AND transaction_id = $3 AND "
                   "user_id = $4 AND claimed_at = 0",
                   now, platform_id, S(transaction_id), user_id)
               .affected_rows() == 1;
  }

  std::optional<OfferTaskRow> LoadOfferTask(int platform_id, std::string_view transaction_id) override {
    auto r = w_->Run(
        "SELECT user_id, amount, created_at, claimed_at FROM offer_tasks WHERE platform_id = $1 AND "
        "transaction_id = $2",
        platform_id, S(transaction_id));
    if (r.empty()) return std::nullopt;
    return OfferTaskRow{platform_id, std::string(transaction_id), r[0][0].as<int>(), r[0][1].as<int>(),
                        r[0][2].as<std::int64_t>(), r[0][3].as<std::int64_t>()};
  }

  void InsertMessage(const MessageRow& m) override {
    w_->Run("INSERT INTO messages (user_id, subject, content, scenario_id, time_stamps, is_read) "
            "VALUES ($1, $2, $3, $4, $5, $6)",
            m.user_id, m.subject, m.content, m.scenario_id, m.time_stamps, m.is_read ? 1 : 0);
  }

  std::vector<MessageRow> ListMessages(int user_id, int offset, int limit) override {
    auto r = w_->Run(
        "SELECT id, subject, content, scenario_id, time_stamps, is_read FROM messages WHERE user_id = $1 "
        "ORDER BY id DESC LIMIT $2 OFFSET $3",
        user_id, limit, offset);
    std::vector<MessageRow> list;
    for (const auto& q : r)
      list.push_back({q[0].as<std::int64_t>(), user_id, q[1].as<std::string>(), q[2].as<std::string>(), q[3].as<int>(),
                      q[4].as<std::int64_t>(), q[5].as<int>() != 0});
    return list;
  }

  int CountUnreadMessages(int user_id) override {
    return w_->Run("SELECT COUNT(*) FROM messages WHERE user_id = $1 AND is_read = 0", user_id)[0][0].as<int>();
  }

  void MarkMessagesRead(int user_id) override {
    w_->Run("UPDATE messages SET is_read = 1 WHERE user_id = $1 AND is_read = 0", user_id);
  }

  bool InsertRequestNonce(std::string_view nonce, std::int64_t expires_at) override {
    return w_->Run("INSERT INTO request_nonces (nonce, expires_at) VALUES ($1, $2) ON CONFLICT (nonce) DO NOTHING",
                   std::string(nonce), expires_at)
               .affected_rows() == 1;
  }

  int PruneRequestNonces(std::int64_t now, int limit) override {
    return static_cast<int>(w_->Run("DELETE FROM request_nonces WHERE nonce IN "
                                    "(SELECT nonce FROM request_nonces WHERE expires_at < $1 ORDER BY expires_at LIMIT $2)",
                                    now, limit)
                                .affected_rows());
  }

  bool InsertSignClaim(int user_id, std::int64_t day, int cycle_day, std::int64_t now) override {
    return w_->Run("INSERT INTO sign_claims (user_id, day, cycle_day, claimed_at) VALUES ($1, $2, $3, $4) "
                   "ON CONFLICT (user_id, day) DO NOTHING",
                   user_id, day, cycle_day, now)
               .affected_rows() == 1;
  }

  std::vector<RankRow> FindPlayersByName(std::string_view text, int limit) override {
    auto r = w_->Run(
        "SELECT id, user_name, avatar, dan, star FROM users WHERE strpos(user_name, $1) > 0 ORDER BY id LIMIT $2",
        S(text), limit);
    return Ranks(r);
  }

  bool InsertTeaserPaid(int user_id, int level, int coins, std::int64_t now) override {
    return w_->Run("INSERT INTO teaser_paid (user_id, level, coins, paid_at) VALUES ($1, $2, $3, $4) "
                   "ON CONFLICT (user_id, level) DO NOTHING",
                   user_id, level, coins, now)
               .affected_rows() == 1;
  }

  std::vector<RankRow> TopPlayers(int limit) override {
    return Ranks(w_->Run(
        "SELECT id, user_name, avatar, dan, star FROM users ORDER BY dan DESC, star DESC, id ASC LIMIT $1", limit));
  }

  int PlayersAhead(int dan, int star, int user_id) override {
    return w_->Run("SELECT COUNT(*) FROM users WHERE dan > $1 OR (dan = $1 AND star > $2) OR "
                   "(dan = $1 AND star = $2 AND id < $3)",
                   dan, star, user_id)[0][0]
        .as<int>();
  }

  bool InsertPurchase(int user_id, std::string_view product_id, int cost, std::string_view order_id,
                      std::int64_t now) override {
    // The partial unique index on order_id takes a used order id once, even against a writer
    // that did not hold the write lock.
    return w_->Run("INSERT INTO purchases (user_id, product_id, cost, order_id, created_at) "
                   "VALUES ($1, $2, $3, $4, $5) ON CONFLICT DO NOTHING",
                   user_id, S(product_id), cost, S(order_id), now)
               .affected_rows() == 1;
  }

  // The dollar draw and the slot seeds (PgDrawQueries.cpp).
  std::optional<DrawPeriodRow> LatestDrawPeriod(int ticket_id) override { return pg::LatestPeriod(*w_, ticket_id); }
  std::optional<DrawPeriodRow> LoadDrawPeriod(int ticket_id, int period) override {
    return pg::LoadPeriod(*w_, ticket_id, period);
  }
  void InsertDrawPeriod(const DrawPeriodRow& p) override { pg::InsertPeriod(*w_, p); }
  void SaveDrawPeriod(const DrawPeriodRow& p) override { pg::SavePeriod(*w_, p); }
  std::vector<DrawPeriodRow> RecentDrawPeriods(int ticket_id, int limit) override {
    return pg::RecentPeriods(*w_, ticket_id, limit);
  }
  void InsertDrawStake(const DrawStakeRow& s) override { pg::InsertStake(*w_, s); }
  std::vector<DrawStakeRow> DrawStakes(int ticket_id, int period) override { return pg::Stakes(*w_, ticket_id, period); }
  std::vector<DrawParticipantRow> DrawParticipants(int ticket_id, int period) override {
    return pg::Participants(*w_, ticket_id, period);
  }
  std::int64_t DrawStakeTotal(int ticket_id, int period) override { return pg::StakeTotal(*w_, ticket_id, period); }
  DrawParticipantRow PlayerDrawStake(int user_id, int ticket_id, int period) override {
    return pg::PlayerStake(*w_, user_id, ticket_id, period);
  }
  int LatestStakedPeriod(int user_id, int ticket_id) override { return pg::LatestStakedPeriod(*w_, user_id, ticket_id); }
  int InsertDrawWin(const DrawWinRow& w) override { return pg::InsertWin(*w_, w); }
  std::optional<DrawWinRow> LoadDrawWin(int win_id) override { return pg::LoadWin(*w_, win_id); }
  std::optional<DrawWinRow> DrawWinOfPeriod(int ticket_id, int period) override {
    return pg::WinOfPeriod(*w_, ticket_id, period);
  }
  std::optional<DrawWinRow> OldestOpenDrawWin(int user_id, int ticket_id) override {
    return pg::OldestOpenWin(*w_, user_id, ticket_id);
  }
  std::vector<DrawWinRow> RecentDrawWins(int limit) override { return pg::RecentWins(*w_, limit); }
  int DrawSeenPeriod(int user_id, int ticket_id) override { return pg::SeenPeriod(*w_, user_id, ticket_id); }
  void SetDrawSeenPeriod(int user_id, int ticket_id, int period) override {
    pg::SetSeenPeriod(*w_, user_id, ticket_id, period);
  }
  std::optional<std::string> LoadSlotSeed(int user_id, std::int64_t day) override {
    return pg::LoadSlotSeed(*w_, user_id, day);
  }
  bool InsertSlotSeed(int user_id, std::int64_t day, std::string_view seed) override {
    return pg::InsertSlotSeed(*w_, user_id, day, seed);
  }
  std::vector<SlotSeedRow> PastSlotSeeds(int user_id, std::int64_t before_day, int limit) override {
    return pg::PastSlotSeeds(*w_, user_id, before_day, limit);
  }

  void InsertBattleSession(const BattleSessionRow& b) override {
    w_->Run("INSERT INTO battle_sessions (id_hash, user_id, scene, fee, day, state, created_at, updated_at) "
            "VALUES (decode($1, 'hex'), $2, $3, $4, $5, $6, $7, $8)",
            pg::Hex(b.id_hash), b.user_id, b.scene, b.fee, b.day, b.state, b.created_at, b.updated_at);
  }

  std::optional<BattleSessionRow> LoadBattleSession(std::string_view id_hash) override {
    static const std::string sql =
        std::string("SELECT ") + kBattleColumns + " FROM battle_sessions WHERE id_hash = decode($1, 'hex')";
    auto r = w_->Run(sql.c_str(), pg::Hex(id_hash));
    if (r.empty()) return std::nullopt;
    return ReadBattleSession(r[0]);
  }

  bool SetBattleSessionState(std::string_view id_hash, BattleSessionState from, BattleSessionState to,
                             std::int64_t now) override {
    return w_->Run("UPDATE battle_sessions SET state = $1, updated_at = $2 WHERE id_hash = decode($3, 'hex') AND "
                   "state = $4",
                   static_cast<int>(to), now, pg::Hex(id_hash), static_cast<int>(from))
               .affected_rows() == 1;
  }

  std::vector<BattleSessionRow> BattleSessionsInState(BattleSessionState state, std::int64_t created_before,
                                                      int limit) override {
    static const std::string sql = std::string("SELECT ") + kBattleColumns +
                                   " FROM battle_sessions WHERE state = $1 AND created_at < $2 "
                                   "ORDER BY created_at LIMIT $3";
    auto r = w_->Run(sql.c_str(), static_cast<int>(state), created_before, limit);
    std::vector<BattleSessionRow> rows;
    for (const auto& q : r) rows.push_back(ReadBattleSession(q));
    return rows;
  }

  BattleStatsRow LoadBattleStats(int user_id) override {
    auto q = w_->Run("SELECT win_repeat, wins, losses, draws FROM battle_stats WHERE user_id = $1", user_id);
    BattleStatsRow r;
    r.user_id = user_id;
    if (!q.empty()) {
      r.win_repeat = q[0][0].as<int>();
      r.wins = q[0][1].as<int>();
      r.losses = q[0][2].as<int>();
      r.draws = q[0][3].as<int>();
    }
    return r;
  }

  void SaveBattleStats(const BattleStatsRow& r) override {
    w_->Run("INSERT INTO battle_stats (user_id, win_repeat, wins, losses, draws) VALUES ($1, $2, $3, $4, $5) "
            "ON CONFLICT (user_id) DO UPDATE SET win_repeat = excluded.win_repeat, wins = excluded.wins, "
            "losses = excluded.losses, draws = excluded.draws",
            r.user_id, r.win_repeat, r.wins, r.losses, r.draws);
  }

  void InsertBattleResult(const BattleResultRow& r) override {
    w_->Run("INSERT INTO battle_results (room_id, user_id, robot_opponent, scene, scores, outcome, abandoned, "
            "add_coin, dan, star, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
            r.room_id, r.user_id, r.robot_opponent ? 1 : 0, r.scene, r.scores, r.outcome, r.abandoned ? 1 : 0,
            r.add_coin, r.dan, r.star, r.created_at);
  }

  std::int64_t InsertWithdrawal(const WithdrawalRow& w) override {
    auto r = w_->Run(
        "INSERT INTO withdrawals (user_id, kind, ref_id, cash, unit, coins, account, social_id, state, reason, "
        "created_at, created_day, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) "
        "ON CONFLICT DO NOTHING RETURNING id",
        w.user_id, w.kind, w.ref_id, w.cash, w.unit, w.coins, w.account, w.social_id, w.state, w.reason, w.created_at,
        w.created_day, w.updated_at);
    return r.empty() ? 0 : r[0][0].as<std::int64_t>();
  }

  std::optional<WithdrawalRow> LoadWithdrawal(std::int64_t id) override {
    static const std::string sql = std::string("SELECT ") + kWithdrawalColumns + " FROM withdrawals WHERE id = $1";
    auto r = w_->Run(sql.c_str(), id);
    if (r.empty()) return std::nullopt;
    return ReadWithdrawal(r[0]);
  }

  std::optional<WithdrawalRow> FindActiveWithdrawal(int kind, std::int64_t ref_id) override {
    static const std::string sql = std::string("SELECT ") + kWithdrawalColumns +
                                   " FROM withdrawals WHERE kind = $1 AND ref_id = $2 AND ref_id != 0 AND state != 4";
    auto r = w_->Run(sql.c_str(), kind, ref_id);
    if (r.empty()) return std::nullopt;
    return ReadWithdrawal(r[0]);
  }

  bool UpdateWithdrawalState(std::int64_t id, int from, int to, std::string_view reason, std::int64_t now) override {
    return w_->Run("UPDATE withdrawals SET state = $1, reason = $2, updated_at = $3 WHERE id = $4 AND state = $5", to,
                   S(reason), now, id, from)
               .affected_rows() == 1;
  }

  bool InsertWithdrawalEvent(const WithdrawalEventRow& e) override {
    return w_->Run("INSERT INTO withdrawal_events (withdrawal_id, state, at, actor, reason) VALUES ($1, $2, $3, $4, $5) "
                   "ON CONFLICT (withdrawal_id, state) DO NOTHING",
                   e.withdrawal_id, e.state, e.at, e.actor, e.reason)
               .affected_rows() == 1;
  }

  std::vector<WithdrawalEventRow> WithdrawalEvents(std::int64_t id) override {
    auto r = w_->Run("SELECT state, at, actor, reason FROM withdrawal_events WHERE withdrawal_id = $1 ORDER BY at, state",
                     id);
    std::vector<WithdrawalEventRow> events;
    for (const auto& q : r)
      events.push_back({id, q[0].as<int>(), q[1].as<std::int64_t>(), q[2].as<std::string>(), q[3].as<std::string>()});
    return events;
  }

  std::vector<WithdrawalRow> ListWithdrawals(const WithdrawalFilter& f) override {
    static const std::string sql = std::string("SELECT ") + kWithdrawalColumns +
                                   " FROM withdrawals WHERE ($1::bigint = 0 OR user_id = $1) AND "
                                   "($2::bigint = 0 OR state = $2) AND ($3::bigint = 0 OR kind = $3) "
                                   "ORDER BY id DESC LIMIT $4";
    auto r = w_->Run(sql.c_str(), f.user_id, f.state, f.kind, f.limit);
    std::vector<WithdrawalRow> rows;
    for (const auto& q : r) rows.push_back(ReadWithdrawal(q));
    return rows;
  }

  int CountWithdrawalsOnDay(int user_id, std::int64_t day) override {
    return w_->Run("SELECT COUNT(*) FROM withdrawals WHERE created_day = $1 AND state != 4 AND "
                   "($2::bigint = 0 OR user_id = $2)",
                   day, user_id)[0][0]
        .as<int>();
  }

  long long CashWithdrawnOnDay(std::int64_t day) override {
    return w_->Run("SELECT COALESCE(SUM(cash), 0) FROM withdrawals WHERE created_day = $1 AND state != 4", day)[0][0]
        .as<long long>();
  }

  int CountOpenWithdrawals(int user_id) override {
    return w_->Run("SELECT COUNT(*) FROM withdrawals WHERE user_id = $1 AND state IN (1, 2)", user_id)[0][0].as<int>();
  }

  std::vector<std::pair<int, int>> CountWithdrawalsByState() override {
    auto r = w_->Run("SELECT state, COUNT(*) FROM withdrawals GROUP BY state ORDER BY state");
    std::vector<std::pair<int, int>> counts;
    for (const auto& q : r) counts.emplace_back(q[0].as<int>(), q[1].as<int>());
    return counts;
  }

  int TakeSharePrompts(int user_id) override {
    return static_cast<int>(
        w_->Run("UPDATE withdrawals SET share_prompted = 1 WHERE user_id = $1 AND state = 3 AND share_prompted = 0",
                user_id)
            .affected_rows());
  }

  std::vector<CoinFlowRow> CoinFlows(std::int64_t from_day) override {
    auto r = w_->Run(
        "SELECT day, source, paid, spent FROM coin_flows WHERE day >= $1 ORDER BY day, source COLLATE \"C\"", from_day);
    std::vector<CoinFlowRow> rows;
    for (const auto& q : r)
      rows.push_back({q[0].as<std::int64_t>(), q[1].as<std::string>(), q[2].as<std::int64_t>(), q[3].as<std::int64_t>()});
    return rows;
  }

 private:
  static std::vector<RankRow> Ranks(const pqxx::result& r) {
    std::vector<RankRow> rows;
    for (const auto& q : r)
      rows.push_back({q[0].as<int>(), q[1].as<std::string>(), q[2].as<std::string>(), q[3].as<int>(), q[4].as<int>()});
    return rows;
  }

  // Adds a balance change to the day's figures of the thread's ledger scope.
  void CountCoins(long long change) {
    const LedgerScope::Entry* scope = LedgerScope::Current();
    if (!scope || change == 0) return;
    w_->Run("INSERT INTO coin_flows (day, source, paid, spent) VALUES ($1, $2, $3, $4) ON CONFLICT (day, source) "
            "DO UPDATE SET paid = coin_flows.paid + excluded.paid, spent = coin_flows.spent + excluded.spent",
            scope->day, scope->source, static_cast<std::int64_t>(change > 0 ? change : 0),
            static_cast<std::int64_t>(change < 0 ? -change : 0));
  }

  void Release() {
    if (slot_ && !write_) store_.Release(slot_);
    slot_ = nullptr;
  }

  PgStore& store_;
  PgStore::Slot* slot_;
  bool write_;
  std::unique_lock<std::mutex> writeLock_;
  std::unique_ptr<PgWork> w_;
  bool done_ = false;
  // The coin balance each player had when this transaction last read or wrote it.
  std::unordered_map<int, int> coinsSeen_;
};

PgStore::PgStore(Options options) : options_(std::move(options)) {
  writer_ = std::make_unique<PgConnection>(options_.url, options_.lock_timeout_ms);
  const int count = std::max(1, options_.connections);
  all_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) all_.push_back(std::make_unique<PgConnection>(options_.url, options_.lock_timeout_ms));
  for (auto& slot : all_) free_.push_back(&slot);
  Migrate();
}

PgStore::~PgStore() = default;

void PgStore::Migrate() {
  // Under the write lock, so that two processes starting at once cannot both apply a step.
  PgWork w(*writer_, true, writesFailing_);
  w.Script("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
           "applied_at TIMESTAMPTZ NOT NULL DEFAULT now())");
  const int version = w.Run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0].as<int>();
  const int latest = static_cast<int>(kPgMigrations.size());
  if (version > latest)
    throw StoreError("the database was written by a newer server (schema " + std::to_string(version) + ")");
  for (int step = version; step < latest; ++step) {
    w.Script(kPgMigrations[static_cast<std::size_t>(step)]);
    w.Run("INSERT INTO schema_migrations (version) VALUES ($1)", step + 1);
  }
  w.Commit();
  schemaVersion_ = latest;
}

PgStore::Slot* PgStore::Acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [this] { return !free_.empty(); });
  Slot* slot = free_.back();
  free_.pop_back();
  return slot;
}

void PgStore::Release(Slot* slot) {
  {
    std::lock_guard lock(mutex_);
    free_.push_back(slot);
  }
  available_.notify_one();
}

void PgStore::Reopen(Slot& slot) {
  if (slot->broken()) slot = std::make_unique<PgConnection>(options_.url, options_.lock_timeout_ms);
}

bool PgStore::RememberRequestNonce(std::string_view nonce, std::int64_t expires_at, std::int64_t prune_before) {
  Slot* slot = Acquire();
  struct Back {
    PgStore& store;
    Slot* slot;
    ~Back() { store.Release(slot); }
  } back{*this, slot};
  Reopen(*slot);
  PgWork w(**slot, true, writesFailing_, false);
  if (prune_before > 0)
    w.Run("DELETE FROM request_nonces WHERE nonce IN "
          "(SELECT nonce FROM request_nonces WHERE expires_at < $1 ORDER BY expires_at LIMIT 1000)",
          prune_before);
  const bool fresh = w.Run("INSERT INTO request_nonces (nonce, expires_at) VALUES ($1, $2) ON CONFLICT (nonce) DO NOTHING",
                           std::string(nonce), expires_at)
                         .affected_rows() == 1;
  w.Commit();
  return fresh;
}

std::unique_ptr<StoreTx> PgStore::Begin(bool write) {
  if (!write) return std::make_unique<PgTx>(*this, Acquire(), false);
  // This process's writers queue on a mutex for the one writer connection, and the transaction
  // then takes the database-wide lock that writers of other processes wait on.
  std::unique_lock lock(writeMutex_);
  auto tx = std::make_unique<PgTx>(*this, &writer_, true);
  tx->TakeWriteLock(std::move(lock));
  return tx;
}

std::string PgStore::Redacted(const std::string& given) {
  // The key=value form and the URL's query parameters: password=...
  static const std::regex keyword(R"((password\s*=\s*)('[^']*'|[^&\s]*))");
  const std::string url = std::regex_replace(given, keyword, "$1***");
  // postgresql://user:password@host/...: the password is the text between the first ':' after
  // the scheme and the last '@' before the path.
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const auto start = scheme + 3;
  const auto slash = url.find('/', start);
  const auto at = url.rfind('@', slash == std::string::npos ? std::string::npos : slash);
  if (at == std::string::npos || at < start) return url;
  const auto colon = url.find(':', start);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + "***" + url.substr(at);
}

}  // namespace pellumo::server
