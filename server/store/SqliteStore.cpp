/*
 * Implements the SQLite store: SqliteStore owns one writer connection and a pool of read
 * connections, and SqliteTx carries one transaction on one of them. Begin(true) queues on the
 * write mutex and uses the writer; Begin(false) takes a pooled connection, waiting while none is
 * free. Changes last only after Commit; destroying an uncommitted transaction rolls it back.
 * Tokens replaced in a transaction are dropped from the store's token cache when it ends, and
 * balance changes saved under a ledger scope are added to coin_flows within the same transaction.
 * The constructor finishes the schema migration before any transaction can start.
 */
#include "server/store/SqliteStore.h"

#include "server/store/SqliteMigrations.h"
#include "server/store/SqliteQuery.h"
#include "server/store/SqliteDrawQueries.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace pellumo::server {
namespace {

// SQLite's memory statistics put every allocation of every connection under one global mutex;
// the server reads none of them. This must happen before the library's first use in the
// process (later it is refused, harmlessly, and the statistics stay on).
void ConfigureSqliteOnce() {
  // The initialiser of a function-local static runs once even when threads arrive together, so
  // building several stores still makes a single configuration call.
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)done;
}

}  // namespace

namespace {

// ReadPlayer reads these columns by position, from id at 0 to banner_claimed_at at 25. A new
// column belongs at the end of both; one put in the middle would shift the fields after it without
// an error.
constexpr const char* kPlayerColumns =
    "id, device_id, created_at, user_name, avatar, facebook_id, facebook_email, apple_user_id, apple_user_email, "
    "referrer, coin, prop, energy, energy_ts, success_number, failed_number, best_record, dan, star, teaser_level, "
    "gift_day, gift_progress, gift_opened, sign_date, sign_day, banner_claimed_at";

// The query must select kPlayerColumns and stand on a row. The token hash is not among the
// columns, so neither loading nor saving a player touches it; it is written by CreateUser and
// SetTokenHash.
PlayerRow ReadPlayer(const Query& q) {
  PlayerRow p;
  p.user_id = q.Int(0);
  p.device_id = q.Text(1);
  // Times, days and facebook_id go through Int64, because Int would keep only the lower 32 bits of
  // a larger value.
  p.created_at = q.Int64(2);
  p.user_name = q.Text(3);
  p.avatar = q.Text(4);
  p.facebook_id = q.Int64(5);
  p.facebook_email = q.Text(6);
  p.apple_user_id = q.Text(7);
  p.apple_user_email = q.Text(8);
  p.referrer = q.Text(9);
  p.coin = q.Int(10);
  p.prop = q.Int(11);
  p.energy = q.Int(12);
  p.energy_ts = q.Int64(13);
  p.success_number = q.Int(14);
  p.failed_number = q.Int(15);
  p.best_record = q.Int(16);
  p.dan = q.Int(17);
  p.star = q.Int(18);
  p.teaser_level = q.Int(19);
  p.gift_day = q.Int64(20);
  p.gift_progress = q.Int(21);
  p.gift_opened = q.Int(22);
  p.sign_date = q.Int64(23);
  p.sign_day = q.Int(24);
  p.banner_claimed_at = q.Int64(25);
  return p;
}

// The database holds device ids and names: owner-only. SQLite gives the -wal and -shm files it
// creates the database file's mode, so the file is made (or narrowed to) 0600 before it is
// opened; companions left by an earlier run are narrowed too.
void KeepPrivate(const std::string& path) {
  // The mode given here counts only when the call creates the file. A file that already exists
  // keeps its mode, which is why fchmod follows.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw StoreError("cannot open " + path + ": " + std::strerror(errno));
  // A file system without modes (some mounted volumes) refuses; the database still works there.
  ::fchmod(fd, 0600);
  ::close(fd);
  // The result is ignored because a companion file need not exist, and chmod on a missing one
  // simply fails.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) ::chmod((path + suffix).c_str(), 0600);
}

}  // namespace

// The methods copy rows into plain structs before they return. This matters because a Query
// borrows the connection's one cached statement for its SQL text: the statement is reset when the
// Query ends and handed out again on the next call. The transaction refers to its store and must
// not outlive it.
class SqliteTx : public StoreTx {
 public:
  // For a write the connection argument is null, and the writer is picked only once the write
  // mutex is held.
  SqliteTx(SqliteStore& store, SqliteConnection* connection, bool write)
      : store_(store), c_(connection), write_(write) {
    // Writers of this process queue on a mutex rather than on SQLite's busy handler, which
    // sleeps in steps of up to 100 ms; the busy timeout still covers other processes.
    if (write) {
      // Held until this object is destroyed, even after Commit. A thread that begins a second
      // write while its first still exists would wait on a mutex it holds itself.
      writeLock_ = std::unique_lock(store_.writeMutex_);
      c_ = store_.writer_.get();
    }
    try {
      // BEGIN IMMEDIATE takes the database's write lock at the start, so a transaction that reads
      // first and writes later cannot be refused halfway because another process wrote in between.
      // A plain BEGIN takes no lock yet; its view of the data is fixed by its first read.
      c_->Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (...) {
      // No destructor runs for an object whose constructor throws, so the pooled connection must
      // be given back here or the pool would shrink for good. The write mutex needs no such step,
      // as writeLock_ is already a complete member and unlocks itself.
      if (!write) store_.Release(c_);
      throw;
    }
  }
  ~SqliteTx() override {
    // This also ends read transactions, which need no Commit. A connection returned with its
    // transaction still open would fail the next BEGIN.
    if (!done_) {
      // Destructors are noexcept by default, so an exception that left this one would end the
      // process.
      try {
        c_->Exec("ROLLBACK");
      } catch (...) {
        // The connection rolls back by itself when the transaction could not even be kept.
      }
      ForgetChangedTokens();  // (nothing changed; forgetting only costs a lookup)
    }
    // Comes last because another thread may take the connection as soon as it is released. In a
    // write, writeLock_ is destroyed after this body, so the rollback and the token cleanup still
    // run under the mutex.
    if (!write_) store_.Release(c_);
  }

  // After the commit, so that a lookup cannot cache a replaced token between the change and this.
  void ForgetChangedTokens() {
    for (const int user : tokensChanged_) store_.tokens_.Forget(user);
    tokensChanged_.clear();
  }

  void Commit() override {
    assert(!done_ && "Commit called twice");
    c_->Exec("COMMIT");
    // Set only after COMMIT went through: if that throws, done_ stays false and the destructor
    // rolls back.
    done_ = true;
    // A committed write shows that the storage takes writes again and clears the failing flag; a
    // finished read shows nothing of the kind.
    if (write_) c_->NoteWriteCommitted();
    ForgetChangedTokens();
  }

  std::optional<int> FindUserByDevice(std::string_view device_id) override {
    Query q(*c_, "SELECT id FROM users WHERE device_id = ?");
    q.Bind(1, device_id);
    if (!q.Step()) return std::nullopt;
    return q.Int(0);
  }

  std::optional<AuthRow> FindUserByTokenHash(std::string_view token_hash) override {
    Query q(*c_, "SELECT id, device_id FROM users WHERE token_hash = ?");
    // Bound as a blob here just as when it is stored, since SQLite never treats a blob and a text
    // as equal, even with the same bytes.
    q.BindBlob(1, token_hash);
    if (!q.Step()) return std::nullopt;
    return AuthRow{q.Int(0), q.Text(1)};
  }

  // Columns left out of the insert take their schema defaults. A device_id already in use breaks
  // the UNIQUE rule and throws StoreError. The starting coins are not counted in coin_flows; a
  // later SavePlayer takes them as the balance to compare with.
  int CreateUser(const PlayerRow& p, std::string_view token_hash) override {
    Query q(*c_,
            "INSERT INTO users (device_id, token_hash, created_at, user_name, coin, prop, energy, energy_ts, dan, star) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.Bind(1, p.device_id).BindBlob(2, token_hash).Bind(3, p.created_at).Bind(4, p.user_name).Bind(5, p.coin);
    q.Bind(6, p.prop).Bind(7, p.energy).Bind(8, p.energy_ts).Bind(9, p.dan).Bind(10, p.star);
    q.Run();
    // users.id is the table's rowid, and the value is kept per connection. The write mutex keeps
    // other threads off this connection, so the number belongs to the insert just made.
    return static_cast<int>(sqlite3_last_insert_rowid(c_->db()));
  }

  void SetTokenHash(int user_id, std::string_view token_hash) override {
    // Noted before the update runs, so the cached token is forgotten whether the update succeeds
    // or throws.
    tokensChanged_.push_back(user_id);
    Query q(*c_, "UPDATE users SET token_hash = ? WHERE id = ?");
    q.BindBlob(1, token_hash).Bind(2, user_id);
    q.Run();
  }

  std::optional<PlayerRow> LoadPlayer(int user_id) override {
    // Static because Prepare finds statements by the address of their text. A string built on each
    // call could add a new statement every time, or land on the address of an older, different
    // one.
    static const std::string sql = std::string("SELECT ") + kPlayerColumns + " FROM users WHERE id = ?";
    Query q(*c_, sql.c_str());
    q.Bind(1, user_id);
    if (!q.Step()) return std::nullopt;
    PlayerRow p = ReadPlayer(q);
    // Kept as the starting point from which SavePlayer works out the change in coins.
    coinsSeen_[p.user_id] = p.coin;
    return p;
  }

  // Writes the whole row as given instead of applying differences. The row should therefore be
  // loaded in the same write transaction; an older copy would overwrite what others have saved
  // since.
  void SavePlayer(const PlayerRow& p) override {
    if (LedgerScope::Current()) {
      auto seen = coinsSeen_.find(p.user_id);
      // The player was not loaded in this transaction, so the old balance is fetched while the
      // table still holds it. If there is no such user, nothing is counted and the update below
      // throws.
      if (seen == coinsSeen_.end()) {
        Query before(*c_, "SELECT coin FROM users WHERE id = ?");
        before.Bind(1, p.user_id);
        if (before.Step()) seen = coinsSeen_.emplace(p.user_id, before.Int(0)).first;
      }
      if (seen != coinsSeen_.end()) {
        // One operand is widened before the subtraction, so the difference cannot overflow an int.
        CountCoins(static_cast<long long>(p.coin) - seen->second);
        // Moves the starting point along, so a second save counts only its own change. With 500
        // loaded, saving 620 counts +120, and then saving 450 counts -170 rather than -50.
        seen->second = p.coin;
      }
    }
    Query q(*c_,
            "UPDATE users SET user_name = ?, avatar = ?, facebook_id = ?, facebook_email = ?, apple_user_id = ?, "
            "apple_user_email = ?, referrer = ?, coin = ?, prop = ?, energy = ?, energy_ts = ?, success_number = ?, "
            "failed_number = ?, best_record = ?, dan = ?, star = ?, teaser_level = ?, gift_day = ?, "
            "gift_progress = ?, gift_opened = ?, sign_date = ?, sign_day = ?, banner_claimed_at = ? WHERE id = ?");
    q.Bind(1, p.user_name).Bind(2, p.avatar).Bind(3, p.facebook_id).Bind(4, p.facebook_email);
    q.Bind(5, p.apple_user_id).Bind(6, p.apple_user_email).Bind(7, p.referrer).Bind(8, p.coin).Bind(9, p.prop);
    q.Bind(10, p.energy).Bind(11, p.energy_ts).Bind(12, p.success_number).Bind(13, p.failed_number);
    q.Bind(14, p.best_record).Bind(15, p.dan).Bind(16, p.star).Bind(17, p.teaser_level).Bind(18, p.gift_day);
    q.Bind(19, p.gift_progress).Bind(20, p.gift_opened).Bind(21, p.sign_date).Bind(22, p.sign_day);
    q.Bind(23, p.banner_claimed_at).Bind(24, p.user_id);
    // SQLite counts the rows an update matches, even when the values stay the same, so anything
    // but 1 means the id does not exist.
    if (q.Run() != 1) throw StoreError("SavePlayer: no user " + std::to_string(p.user_id));
  }

  int GetCounter(int user_id, std::string_view name, std::int64_t day) override {
    Query q(*c_, "SELECT value FROM counters WHERE user_id = ? AND name = ? AND day = ?");
    q.Bind(1, user_id).Bind(2, name).Bind(3, day);
    // The day is part of the key and a missing row reads as 0, so a counter starts afresh on a new
    // day without any reset.
    return q.Step() ? q.Int(0) : 0;
  }

  void SetCounter(int user_id, std::string_view name, std::int64_t day, int value) override {
    // Stores the value given and does not add to it. An increment is a GetCounter and a
    // SetCounter, which belong in one write transaction so that no other writer comes between
    // them.
    Query q(*c_,
            "INSERT INTO counters (user_id, name, day, value) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (user_id, name, day) DO UPDATE SET value = excluded.value");
    q.Bind(1, user_id).Bind(2, name).Bind(3, day).Bind(4, value);
    q.Run();
  }

  std::optional<QuizRunRow> LoadQuizRun(int user_id) override {
    Query q(*c_,
            "SELECT question_id, state, result_type, question_coin, ad_multiple, right_count, asked, started_at, "
            "asked_at_ms, removed, question_count FROM quiz_runs WHERE user_id = ?");
    q.Bind(1, user_id);
    if (!q.Step()) return std::nullopt;
    QuizRunRow r;
    r.user_id = user_id;
    r.question_id = q.Int(0);
    r.state = q.Int(1);
    r.result_type = q.Int(2);
    r.question_coin = q.Int(3);
    r.ad_multiple = q.Int(4);
    r.right_count = q.Int(5);
    r.asked = q.Text(6);
    r.started_at = q.Int64(7);
    r.asked_at_ms = q.Int64(8);
    r.removed = q.Int(9);
    r.question_count = q.Int(10);
    return r;
  }

  void SaveQuizRun(const QuizRunRow& r) override {
    // REPLACE deletes the player's old row and inserts a new one, so a column left out would fall
    // back to its default. A column added to quiz_runs has to be added here as well as in
    // LoadQuizRun.
    Query q(*c_,
            "INSERT OR REPLACE INTO quiz_runs (user_id, question_id, state, result_type, question_coin, ad_multiple, "
            "right_count, asked, started_at, asked_at_ms, removed, question_count) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.Bind(1, r.user_id).Bind(2, r.question_id).Bind(3, r.state).Bind(4, r.result_type).Bind(5, r.question_coin);
    q.Bind(6, r.ad_multiple).Bind(7, r.right_count).Bind(8, r.asked).Bind(9, r.started_at);
    q.Bind(10, r.asked_at_ms).Bind(11, r.removed).Bind(12, r.question_count);
    q.Run();
  }

  void DeleteQuizRun(int user_id) override {
    Query q(*c_, "DELETE FROM quiz_runs WHERE user_id = ?");
    q.Bind(1, user_id);
    q.Run();
  }

  // claimed_at is left at its default of 0, which marks the prize as unclaimed. A rand_string
  // already in the table throws, as it is the primary key.
  void InsertSlotPrize(const SlotPrizeRow& p) override {
    Query q(*c_,
            "INSERT INTO slot_prizes (rand_string, user_id, box_index, spin_type, reward_type, reward, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
    q.Bind(1, p.rand_string).Bind(2, p.user_id).Bind(3, p.box_index).Bind(4, p.spin_type);
    q.Bind(5, p.reward_type).Bind(6, p.reward).Bind(7, p.created_at);
    q.Run();
  }

  std::optional<SlotPrizeRow> LoadSlotPrize(std::string_view rand_string) override {
    Query q(*c_,
            "SELECT user_id, box_index, spin_type, reward_type, reward, created_at, claimed_at FROM slot_prizes "
            "WHERE rand_string = ?");
    q.Bind(1, rand_string);
    if (!q.Step()) return std::nullopt;
    SlotPrizeRow p;
    p.rand_string = std::string(rand_string);
    p.user_id = q.Int(0);
    p.box_index = q.Int(1);
    p.spin_type = q.Int(2);
    p.reward_type = q.Int(3);
    p.reward = q.Int(4);
    p.created_at = q.Int64(5);
    p.claimed_at = q.Int64(6);
    return p;
  }

  // The condition claimed_at = 0 lets one call succeed: a repeat changes no row and returns false,
  // as does an unknown rand_string. The time passed must not be 0, or the prize would still look
  // unclaimed.
  bool MarkSlotPrizeClaimed(std::string_view rand_string, std::int64_t now) override {
    Query q(*c_, "UPDATE slot_prizes SET claimed_at = ? WHERE rand_string = ? AND claimed_at = 0");
    q.Bind(1, now).Bind(2, rand_string);
    return q.Run() == 1;
  }

  // False means this platform and transaction id were recorded before, so a repeated report is
  // told apart without an exception. Only that conflict is passed over; a user_id that does not
  // exist still throws through the foreign key.
  bool InsertOfferTask(const OfferTaskRow& t) override {
    Query q(*c_,
            "INSERT INTO offer_tasks (platform_id, transaction_id, user_id, amount, created_at) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (platform_id, transaction_id) DO NOTHING");
    q.Bind(1, t.platform_id).Bind(2, t.transaction_id).Bind(3, t.user_id).Bind(4, t.amount).Bind(5, t.created_at);
    return q.Run() == 1;
  }

  std::vector<OfferTaskRow> PendingOfferTasks(int user_id) override {
    // Oldest first, with transaction_id settling equal times so that the order stays the same
    // between calls. The condition admits only unclaimed rows, so claimed_at is filled in as 0
    // below without being selected.
    Query q(*c_,
            "SELECT platform_id, transaction_id, amount, created_at FROM offer_tasks WHERE user_id = ? AND "
            "claimed_at = 0 ORDER BY created_at, transaction_id");
    q.Bind(1, user_id);
    std::vector<OfferTaskRow> tasks;
    while (q.Step()) tasks.push_back({q.Int(0), q.Text(1), user_id, q.Int(2), q.Int64(3), 0});
    return tasks;
  }

  // The user_id in the condition keeps a player from claiming another's task. False covers a
  // missing task, one claimed earlier and one that belongs to somebody else.
  bool MarkOfferTaskClaimed(int platform_id, std::string_view transaction_id, int user_id, std::int64_t now) override {
    Query q(*c_,
            "UPDATE offer_tasks SET claimed_at = ? WHERE platform_id = ? AND transaction_id = ? AND user_id = ? AND "
            "claimed_at = 0");
    q.Bind(1, now).Bind(2, platform_id).Bind(3, transaction_id).Bind(4, user_id);
    return q.Run() == 1;
  }

  std::optional<OfferTaskRow> LoadOfferTask(int platform_id, std::string_view transaction_id) override {
    Query q(*c_,
            "SELECT user_id, amount, created_at, claimed_at FROM offer_tasks WHERE platform_id = ? AND "
            "transaction_id = ?");
    q.Bind(1, platform_id).Bind(2, transaction_id);
    if (!q.Step()) return std::nullopt;
    return OfferTaskRow{platform_id, std::string(transaction_id), q.Int(0), q.Int(1), q.Int64(2), q.Int64(3)};
  }

  void InsertMessage(const MessageRow& m) override {
    Query q(*c_,
            "INSERT INTO messages (user_id, subject, content, scenario_id, time_stamps, is_read) VALUES (?, ?, ?, ?, ?, ?)");
    q.Bind(1, m.user_id).Bind(2, m.subject).Bind(3, m.content).Bind(4, m.scenario_id).Bind(5, m.time_stamps);
    q.Bind(6, m.is_read ? 1 : 0);
    q.Run();
  }

  std::vector<MessageRow> ListMessages(int user_id, int offset, int limit) override {
    Query q(*c_,
            "SELECT id, subject, content, scenario_id, time_stamps, is_read FROM messages WHERE user_id = ? "
            "ORDER BY id DESC LIMIT ? OFFSET ?");
    // SQL puts LIMIT before OFFSET, so the two are bound in the opposite order to the parameters.
    // An offset of 20 with a limit of 10 skips the 20 newest messages and returns up to 10 after
    // them.
    q.Bind(1, user_id).Bind(2, limit).Bind(3, offset);
    std::vector<MessageRow> list;
    while (q.Step()) list.push_back({q.Int64(0), user_id, q.Text(1), q.Text(2), q.Int(3), q.Int64(4), q.Int(5) != 0});
    return list;
  }

  int CountUnreadMessages(int user_id) override {
    Query q(*c_, "SELECT COUNT(*) FROM messages WHERE user_id = ? AND is_read = 0");
    q.Bind(1, user_id);
    // COUNT(*) yields one row even when nothing matches, so the result of Step needs no check.
    q.Step();
    return q.Int(0);
  }

  void MarkMessagesRead(int user_id) override {
    // The is_read = 0 condition leaves messages already read untouched, so they are not written
    // again.
    Query q(*c_, "UPDATE messages SET is_read = 1 WHERE user_id = ? AND is_read = 0");
    q.Bind(1, user_id);
    q.Run();
  }

  // Returns true for the first sighting of a nonce. The stored expiry is not looked at here: an
  // expired nonce is still reported as seen until PruneRequestNonces deletes it.
  bool InsertRequestNonce(std::string_view nonce, std::int64_t expires_at) override {
    Query q(*c_, "INSERT INTO request_nonces (nonce, expires_at) VALUES (?, ?) ON CONFLICT (nonce) DO NOTHING");
    q.Bind(1, nonce).Bind(2, expires_at);
    return q.Run() == 1;
  }

  // Deletes the longest expired first and at most limit of them, which keeps the write short. A
  // nonce whose expires_at equals now stays. When the result equals limit, more may be waiting.
  int PruneRequestNonces(std::int64_t now, int limit) override {
    // The limit sits in a subquery because DELETE with its own LIMIT works only in SQLite builds
    // with that option turned on.
    Query q(*c_,
            "DELETE FROM request_nonces WHERE nonce IN "
            "(SELECT nonce FROM request_nonces WHERE expires_at < ? ORDER BY expires_at LIMIT ?)");
    q.Bind(1, now).Bind(2, limit);
    return q.Run();
  }

  // The key (user_id, day) admits one claim per player and day; a second returns false and leaves
  // the first as it was.
  bool InsertSignClaim(int user_id, std::int64_t day, int cycle_day, std::int64_t now) override {
    Query q(*c_,
            "INSERT INTO sign_claims (user_id, day, cycle_day, claimed_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (user_id, day) DO NOTHING");
    q.Bind(1, user_id).Bind(2, day).Bind(3, cycle_day).Bind(4, now);
    return q.Run() == 1;
  }

  std::vector<RankRow> FindPlayersByName(std::string_view text, int limit) override {
    // instr looks for the text as it stands, so case matters and % or _ are ordinary characters,
    // unlike with LIKE. No index can serve this search; it walks the users by id until limit rows
    // are found.
    Query q(*c_, "SELECT id, user_name, avatar, dan, star FROM users WHERE instr(user_name, ?) > 0 ORDER BY id LIMIT ?");
    q.Bind(1, text).Bind(2, limit);
    std::vector<RankRow> rows;
    while (q.Step()) rows.push_back({q.Int(0), q.Text(1), q.Text(2), q.Int(3), q.Int(4)});
    return rows;
  }

  // Returns true only for the first payment of a level to a player, so the caller can tie the
  // payout to the result within the same transaction.
  bool InsertTeaserPaid(int user_id, int level, int coins, std::int64_t now) override {
    Query q(*c_,
            "INSERT INTO teaser_paid (user_id, level, coins, paid_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (user_id, level) DO NOTHING");
    q.Bind(1, user_id).Bind(2, level).Bind(3, coins).Bind(4, now);
    return q.Run() == 1;
  }

  std::vector<RankRow> TopPlayers(int limit) override {
    // The same order as the users_rank index, which lets SQLite read the top rows without sorting
    // the table. PlayersAhead spells out this order as conditions, so the two must change
    // together.
    Query q(*c_, "SELECT id, user_name, avatar, dan, star FROM users ORDER BY dan DESC, star DESC, id ASC LIMIT ?");
    q.Bind(1, limit);
    std::vector<RankRow> rows;
    while (q.Step()) rows.push_back({q.Int(0), q.Text(1), q.Text(2), q.Int(3), q.Int(4)});
    return rows;
  }

  // Counts the players placed before the given one. For dan 3, star 2 and id 40 these are players
  // with a higher dan, those in dan 3 with more than 2 stars, and those level on both with an id
  // below 40. The place is the count plus 1.
  int PlayersAhead(int dan, int star, int user_id) override {
    Query q(*c_,
            "SELECT COUNT(*) FROM users WHERE dan > ?1 OR (dan = ?1 AND star > ?2) OR (dan = ?1 AND star = ?2 AND id < ?3)");
    q.Bind(1, dan).Bind(2, star).Bind(3, user_id);
    q.Step();
    return q.Int(0);
  }

  bool InsertPurchase(int user_id, std::string_view product_id, int cost, std::string_view order_id,
                      std::int64_t now) override {
    // An empty order id is not checked and may repeat, in line with the purchases_order index,
    // which leaves empty ones out. For others the lookup turns a repeat into false instead of an
    // exception from that index. In a write transaction nothing can be inserted between the lookup
    // and the insert.
    if (!order_id.empty()) {
      Query used(*c_, "SELECT 1 FROM purchases WHERE order_id = ?");
      used.Bind(1, order_id);
      if (used.Step()) return false;
    }
    Query q(*c_, "INSERT INTO purchases (user_id, product_id, cost, order_id, created_at) VALUES (?, ?, ?, ?, ?)");
    q.Bind(1, user_id).Bind(2, product_id).Bind(3, cost).Bind(4, order_id).Bind(5, now);
    q.Run();
    return true;
  }

  // The dollar draw and the slot seeds (SqliteDrawQueries.cpp).
  std::optional<DrawPeriodRow> LatestDrawPeriod(int ticket_id) override { return draw_sql::LatestPeriod(*c_, ticket_id); }
  std::optional<DrawPeriodRow> LoadDrawPeriod(int ticket_id, int period) override {
    return draw_sql::LoadPeriod(*c_, ticket_id, period);
  }
  void InsertDrawPeriod(const DrawPeriodRow& p) override { draw_sql::InsertPeriod(*c_, p); }
  void SaveDrawPeriod(const DrawPeriodRow& p) override { draw_sql::SavePeriod(*c_, p); }
  std::vector<DrawPeriodRow> RecentDrawPeriods(int ticket_id, int limit) override {
    return draw_sql::RecentPeriods(*c_, ticket_id, limit);
  }
  // The draw functions get only the connection and cannot reach CountCoins. Coins taken for a
  // stake are counted when the player's row goes through SavePlayer under a ledger scope.
  void InsertDrawStake(const DrawStakeRow& s) override { draw_sql::InsertStake(*c_, s); }
  std::vector<DrawStakeRow> DrawStakes(int ticket_id, int period) override {
    return draw_sql::Stakes(*c_, ticket_id, period);
  }
  std::vector<DrawParticipantRow> DrawParticipants(int ticket_id, int period) override {
    return draw_sql::Participants(*c_, ticket_id, period);
  }
  std::int64_t DrawStakeTotal(int ticket_id, int period) override { return draw_sql::StakeTotal(*c_, ticket_id, period); }
  DrawParticipantRow PlayerDrawStake(int user_id, int ticket_id, int period) override {
    return draw_sql::PlayerStake(*c_, user_id, ticket_id, period);
  }
  int LatestStakedPeriod(int user_id, int ticket_id) override {
    return draw_sql::LatestStakedPeriod(*c_, user_id, ticket_id);
  }
  int InsertDrawWin(const DrawWinRow& w) override { return draw_sql::InsertWin(*c_, w); }
  std::optional<DrawWinRow> LoadDrawWin(int win_id) override { return draw_sql::LoadWin(*c_, win_id); }
  std::optional<DrawWinRow> DrawWinOfPeriod(int ticket_id, int period) override {
    return draw_sql::WinOfPeriod(*c_, ticket_id, period);
  }
  std::optional<DrawWinRow> OldestOpenDrawWin(int user_id, int ticket_id) override {
    return draw_sql::OldestOpenWin(*c_, user_id, ticket_id);
  }
  std::vector<DrawWinRow> RecentDrawWins(int limit) override { return draw_sql::RecentWins(*c_, limit); }
  int DrawSeenPeriod(int user_id, int ticket_id) override { return draw_sql::SeenPeriod(*c_, user_id, ticket_id); }
  void SetDrawSeenPeriod(int user_id, int ticket_id, int period) override {
    draw_sql::SetSeenPeriod(*c_, user_id, ticket_id, period);
  }
  std::optional<std::string> LoadSlotSeed(int user_id, std::int64_t day) override {
    return draw_sql::LoadSlotSeed(*c_, user_id, day);
  }
  bool InsertSlotSeed(int user_id, std::int64_t day, std::string_view seed) override {
    return draw_sql::InsertSlotSeed(*c_, user_id, day, seed);
  }
  std::vector<SlotSeedRow> PastSlotSeeds(int user_id, std::int64_t before_day, int limit) override {
    return draw_sql::PastSlotSeeds(*c_, user_id, before_day, limit);
  }


  void InsertBattleSession(const BattleSessionRow& b) override {
    Query q(*c_,
            "INSERT INTO battle_sessions (id_hash, user_id, scene, fee, day, state, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    q.BindBlob(1, b.id_hash).Bind(2, b.user_id).Bind(3, b.scene).Bind(4, b.fee).Bind(5, b.day).Bind(6, b.state);
    q.Bind(7, b.created_at).Bind(8, b.updated_at);
    q.Run();
  }

  // Shared by LoadBattleSession and BattleSessionsInState, whose column lists must keep the same
  // order.
  static BattleSessionRow ReadBattleSession(const Query& q) {
    BattleSessionRow b;
    // Reading the blob as text leaves its bytes as they are. Text takes the length from SQLite, so
    // a zero byte inside the hash does not cut it short.
    b.id_hash = q.Text(0);
    b.user_id = q.Int(1);
    b.scene = q.Int(2);
    b.fee = q.Int(3);
    b.day = q.Int64(4);
    b.state = q.Int(5);
    b.created_at = q.Int64(6);
    b.updated_at = q.Int64(7);
    return b;
  }

  std::optional<BattleSessionRow> LoadBattleSession(std::string_view id_hash) override {
    Query q(*c_,
            "SELECT id_hash, user_id, scene, fee, day, state, created_at, updated_at FROM battle_sessions "
            "WHERE id_hash = ?");
    q.BindBlob(1, id_hash);
    if (!q.Step()) return std::nullopt;
    return ReadBattleSession(q);
  }

  // Moves the session only if it is still in the state from. Of two callers trying the same step
  // one gets true; the other finds the state changed and gets false, as it would for an unknown
  // id.
  bool SetBattleSessionState(std::string_view id_hash, BattleSessionState from, BattleSessionState to,
                             std::int64_t now) override {
    Query q(*c_, "UPDATE battle_sessions SET state = ?, updated_at = ? WHERE id_hash = ? AND state = ?");
    q.Bind(1, static_cast<int>(to)).Bind(2, now).BindBlob(3, id_hash).Bind(4, static_cast<int>(from));
    return q.Run() == 1;
  }

  // Oldest first, and created_before itself is excluded. There is no offset, so a caller working
  // in batches moves on only by changing the state of the rows it was given.
  std::vector<BattleSessionRow> BattleSessionsInState(BattleSessionState state, std::int64_t created_before,
                                                      int limit) override {
    Query q(*c_,
            "SELECT id_hash, user_id, scene, fee, day, state, created_at, updated_at FROM battle_sessions "
            "WHERE state = ? AND created_at < ? ORDER BY created_at LIMIT ?");
    q.Bind(1, static_cast<int>(state)).Bind(2, created_before).Bind(3, limit);
    std::vector<BattleSessionRow> rows;
    while (q.Step()) rows.push_back(ReadBattleSession(q));
    return rows;
  }

  BattleStatsRow LoadBattleStats(int user_id) override {
    Query q(*c_, "SELECT win_repeat, wins, losses, draws FROM battle_stats WHERE user_id = ?");
    q.Bind(1, user_id);
    BattleStatsRow r;
    r.user_id = user_id;
    // A player without a row gets the initial values of BattleStatsRow; the row comes into being
    // with the first SaveBattleStats.
    if (q.Step()) {
      r.win_repeat = q.Int(0);
      r.wins = q.Int(1);
      r.losses = q.Int(2);
      r.draws = q.Int(3);
    }
    return r;
  }

  void SaveBattleStats(const BattleStatsRow& r) override {
    Query q(*c_,
            "INSERT OR REPLACE INTO battle_stats (user_id, win_repeat, wins, losses, draws) VALUES (?, ?, ?, ?, ?)");
    q.Bind(1, r.user_id).Bind(2, r.win_repeat).Bind(3, r.wins).Bind(4, r.losses).Bind(5, r.draws);
    q.Run();
  }

  // A second result for the same room and player breaks the primary key and throws, unlike the
  // inserts here that report a repeat by returning false.
  void InsertBattleResult(const BattleResultRow& r) override {
    Query q(*c_,
            "INSERT INTO battle_results (room_id, user_id, robot_opponent, scene, scores, outcome, abandoned, "
            "add_coin, dan, star, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.Bind(1, r.room_id).Bind(2, r.user_id).Bind(3, r.robot_opponent ? 1 : 0).Bind(4, r.scene).Bind(5, r.scores);
    q.Bind(6, r.outcome).Bind(7, r.abandoned ? 1 : 0).Bind(8, r.add_coin).Bind(9, r.dan).Bind(10, r.star);
    q.Bind(11, r.created_at);
    q.Run();
  }
  // Pairs with ReadWithdrawal by position, 0 to 14, and is used by the three queries that return
  // whole withdrawals. Keep the order the same in both.
  static constexpr const char* kWithdrawalColumns =
      "id, user_id, kind, ref_id, cash, unit, coins, account, social_id, state, reason, created_at, created_day, "
      "updated_at, share_prompted";

  static WithdrawalRow ReadWithdrawal(const Query& q) {
    WithdrawalRow w;
    w.id = q.Int64(0);
    w.user_id = q.Int(1);
    w.kind = q.Int(2);
    w.ref_id = q.Int64(3);
    w.cash = q.Int(4);
    w.unit = q.Text(5);
    w.coins = q.Int(6);
    w.account = q.Text(7);
    w.social_id = q.Int64(8);
    w.state = q.Int(9);
    w.reason = q.Text(10);
    w.created_at = q.Int64(11);
    w.created_day = q.Int64(12);
    w.updated_at = q.Int64(13);
    w.share_prompted = q.Int(14) != 0;
    return w;
  }

  // Returns the new id, or 0 when a withdrawal with the same kind and nonzero ref_id exists in a
  // state other than 4. DO NOTHING covers only such uniqueness conflicts: a cash of 0 or negative
  // coins still break their CHECK and throw.
  std::int64_t InsertWithdrawal(const WithdrawalRow& w) override {
    Query q(*c_,
            "INSERT INTO withdrawals (user_id, kind, ref_id, cash, unit, coins, account, social_id, state, reason, "
            "created_at, created_day, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    q.Bind(1, w.user_id).Bind(2, w.kind).Bind(3, w.ref_id).Bind(4, w.cash).Bind(5, w.unit).Bind(6, w.coins);
    q.Bind(7, w.account).Bind(8, w.social_id).Bind(9, w.state).Bind(10, w.reason).Bind(11, w.created_at);
    q.Bind(12, w.created_day).Bind(13, w.updated_at);
    // Must come before the id is read: after a skipped insert SQLite would still report the id of
    // an earlier one.
    if (q.Run() != 1) return 0;
    return sqlite3_last_insert_rowid(c_->db());
  }

  std::optional<WithdrawalRow> LoadWithdrawal(std::int64_t id) override {
    static const std::string sql = std::string("SELECT ") + kWithdrawalColumns + " FROM withdrawals WHERE id = ?";
    Query q(*c_, sql.c_str());
    q.Bind(1, id);
    if (!q.Step()) return std::nullopt;
    return ReadWithdrawal(q);
  }

  // Uses the conditions of the withdrawals_prize index, so at most one row can match. A row in
  // state 4 is passed over and leaves room for a new one with the same kind and ref_id; a ref_id
  // of 0 finds nothing.
  std::optional<WithdrawalRow> FindActiveWithdrawal(int kind, std::int64_t ref_id) override {
    static const std::string sql = std::string("SELECT ") + kWithdrawalColumns +
                                   " FROM withdrawals WHERE kind = ? AND ref_id = ? AND ref_id != 0 AND state != 4";
    Query q(*c_, sql.c_str());
    q.Bind(1, kind).Bind(2, ref_id);
    if (!q.Step()) return std::nullopt;
    return ReadWithdrawal(q);
  }

  // Changes the row only while it is in the state from, so two callers cannot both make the same
  // step. The old reason is overwritten. No event is written here; a caller that wants the change
  // recorded adds InsertWithdrawalEvent in the same transaction, so that both last or neither
  // does.
  bool UpdateWithdrawalState(std::int64_t id, int from, int to, std::string_view reason, std::int64_t now) override {
    Query q(*c_, "UPDATE withdrawals SET state = ?, reason = ?, updated_at = ? WHERE id = ? AND state = ?");
    q.Bind(1, to).Bind(2, reason).Bind(3, now).Bind(4, id).Bind(5, from);
    return q.Run() == 1;
  }

  // The key is the withdrawal and the state, so the first entry for a state stays as written and a
  // later one returns false.
  bool InsertWithdrawalEvent(const WithdrawalEventRow& e) override {
    Query q(*c_,
            "INSERT INTO withdrawal_events (withdrawal_id, state, at, actor, reason) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (withdrawal_id, state) DO NOTHING");
    q.Bind(1, e.withdrawal_id).Bind(2, e.state).Bind(3, e.at).Bind(4, e.actor).Bind(5, e.reason);
    return q.Run() == 1;
  }

  std::vector<WithdrawalEventRow> WithdrawalEvents(std::int64_t id) override {
    Query q(*c_, "SELECT state, at, actor, reason FROM withdrawal_events WHERE withdrawal_id = ? ORDER BY at, state");
    q.Bind(1, id);
    std::vector<WithdrawalEventRow> events;
    while (q.Step()) events.push_back({id, q.Int(0), q.Int64(1), q.Text(2), q.Text(3)});
    return events;
  }

  std::vector<WithdrawalRow> ListWithdrawals(const WithdrawalFilter& f) override {
    // A filter value of 0 switches its condition off. With user_id 0, state 1 and kind 0 the query
    // returns the newest withdrawals in state 1 of all players. Numbered parameters let each value
    // be bound once though it appears twice.
    static const std::string sql = std::string("SELECT ") + kWithdrawalColumns +
                                   " FROM withdrawals WHERE (?1 = 0 OR user_id = ?1) AND (?2 = 0 OR state = ?2) "
                                   "AND (?3 = 0 OR kind = ?3) ORDER BY id DESC LIMIT ?4";
    Query q(*c_, sql.c_str());
    q.Bind(1, f.user_id).Bind(2, f.state).Bind(3, f.kind).Bind(4, f.limit);
    std::vector<WithdrawalRow> rows;
    while (q.Step()) rows.push_back(ReadWithdrawal(q));
    return rows;
  }

  int CountWithdrawalsOnDay(int user_id, std::int64_t day) override {
    // A user_id of 0 counts the withdrawals of all players. Rows in state 4 are left out here and
    // in CashWithdrawnOnDay, so the two figures cover the same withdrawals.
    Query q(*c_,
            "SELECT COUNT(*) FROM withdrawals WHERE created_day = ?1 AND state != 4 AND (?2 = 0 OR user_id = ?2)");
    q.Bind(1, day).Bind(2, user_id);
    q.Step();
    return q.Int(0);
  }

  long long CashWithdrawnOnDay(std::int64_t day) override {
    // SUM over no rows is NULL, which COALESCE turns into 0. The total is read as 64 bits because
    // many int amounts together can exceed an int.
    Query q(*c_, "SELECT COALESCE(SUM(cash), 0) FROM withdrawals WHERE created_day = ? AND state != 4");
    q.Bind(1, day);
    q.Step();
    return q.Int64(0);
  }

  int CountOpenWithdrawals(int user_id) override {
    // A narrower set than the day's count: a withdrawal in state 3 is no longer open but still
    // counts towards its day.
    Query q(*c_, "SELECT COUNT(*) FROM withdrawals WHERE user_id = ? AND state IN (1, 2)");
    q.Bind(1, user_id);
    q.Step();
    return q.Int(0);
  }

  std::vector<std::pair<int, int>> CountWithdrawalsByState() override {
    // A state that no withdrawal is in gets no entry at all, rather than a count of 0.
    Query q(*c_, "SELECT state, COUNT(*) FROM withdrawals GROUP BY state ORDER BY state");
    std::vector<std::pair<int, int>> counts;
    while (q.Step()) counts.emplace_back(q.Int(0), q.Int(1));
    return counts;
  }

  int TakeSharePrompts(int user_id) override {
    // Marks and counts in one statement, so a withdrawal is reported by one call and the next
    // returns 0 for it. If the transaction is rolled back, the marks go too and the prompts can be
    // taken again.
    Query q(*c_, "UPDATE withdrawals SET share_prompted = 1 WHERE user_id = ? AND state = 3 AND share_prompted = 0");
    q.Bind(1, user_id);
    return q.Run();
  }

  std::vector<CoinFlowRow> CoinFlows(std::int64_t from_day) override {
    Query q(*c_, "SELECT day, source, paid, spent FROM coin_flows WHERE day >= ? ORDER BY day, source");
    q.Bind(1, from_day);
    std::vector<CoinFlowRow> rows;
    while (q.Step()) rows.push_back({q.Int64(0), q.Text(1), q.Int64(2), q.Int64(3)});
    return rows;
  }

 private:
  // Adds a balance change to the day's figures of the thread's ledger scope.
  void CountCoins(long long change) {
    const LedgerScope::Entry* scope = LedgerScope::Current();
    // Without a scope there is no day or source to book under, and a change of 0 would only create
    // an empty row.
    if (!scope || change == 0) return;
    // Adds to the row of the day and source, or creates it. If the row holds paid 120 and spent 0,
    // a change of -170 arrives as 0 and 170 and leaves 120 and 170. Both sides only grow, and paid
    // minus spent is the net change.
    Query q(*c_,
            "INSERT INTO coin_flows (day, source, paid, spent) VALUES (?, ?, ?, ?) ON CONFLICT (day, source) DO UPDATE "
            "SET paid = paid + excluded.paid, spent = spent + excluded.spent");
    q.Bind(1, scope->day).Bind(2, std::string_view(scope->source)).Bind(3, static_cast<std::int64_t>(change > 0 ? change : 0));
    q.Bind(4, static_cast<std::int64_t>(change < 0 ? -change : 0));
    q.Run();
  }

  // The coin balance each player had when this transaction last read or wrote it.
  std::unordered_map<int, int> coinsSeen_;

 public:

 private:
  SqliteStore& store_;
  SqliteConnection* c_;
  // Empty in a read transaction.
  std::unique_lock<std::mutex> writeLock_;
  std::vector<int> tokensChanged_;  // players whose token this transaction replaced
  bool write_ = false;
  bool done_ = false;
};

SqliteStore::SqliteStore(Options options) : options_(std::move(options)) {
  // Several connections must see the same data, but with an empty path or :memory: SQLite gives
  // each connection a private database of its own.
  if (options_.path.empty() || options_.path == ":memory:") throw StoreError("SqliteStore needs a database file");
  // Done before SQLite opens the file, also because closing any descriptor of a file drops the
  // process's POSIX locks on it, and SQLite relies on those.
  KeepPrivate(options_.path);
  ConfigureSqliteOnce();
  // The writer is a connection of its own: writes queue for it anyway, and its page cache stays
  // valid from one write to the next (only this process writes), where a pooled connection would
  // find its cache stale after every other connection's commit.
  writer_ = std::make_unique<SqliteConnection>(options_.path, options_, writesFailing_);
  // At least one, since with an empty pool Acquire would wait forever.
  const int count = std::max(1, options_.connections);
  for (int i = 0; i < count; ++i) {
    all_.push_back(std::make_unique<SqliteConnection>(options_.path, options_, writesFailing_));
    // all_ owns the connections for the life of the store; free_ only lists those not in use.
    free_.push_back(all_.back().get());
  }
  // Migrate on the writer, under the database's write lock, so two processes starting at once
  // cannot both apply a step.
  SqliteConnection& c = *writer_;
  c.Exec("BEGIN IMMEDIATE");
  try {
    int version = 0;
    {
      // A new file reports version 0 and so gets every step. The inner block ends the query, and
      // with it the read on the connection, before the steps change the schema.
      Query q(c, "PRAGMA user_version");
      if (q.Step()) version = q.Int(0);
    }
    // Refuses a file whose tables this server does not know. With 7 steps, version 8 throws, while
    // version 7 passes and runs no step.
    if (version > static_cast<int>(kSqliteMigrations.size()))
      throw StoreError("the database was written by a newer server (schema " + std::to_string(version) + ")");
    for (int step = version; step < static_cast<int>(kSqliteMigrations.size()); ++step) {
      // Exec runs all the statements of the text in turn. They share one transaction with the
      // steps around them, so a failure leaves the file at the version it had.
      c.Exec(kSqliteMigrations[static_cast<std::size_t>(step)]);
      c.Exec(("PRAGMA user_version = " + std::to_string(step + 1)).c_str());
    }
    c.Exec("COMMIT");
    schemaVersion_ = static_cast<int>(kSqliteMigrations.size());
  } catch (...) {
    c.Exec("ROLLBACK");
    throw;
  }
}

// Defined here, where SqliteConnection is a complete type, as unique_ptr needs that to delete one.
// No transaction may be left by then, because its connection is closed here.
SqliteStore::~SqliteStore() = default;

// Waits without a time limit. With a pool of one, a thread that begins a second read while still
// holding its first waits for itself.
SqliteConnection* SqliteStore::Acquire() {
  std::unique_lock lock(mutex_);
  // The condition is checked again after each wake-up, so a spurious one, or one where another
  // thread took the connection first, just goes back to waiting.
  available_.wait(lock, [this] { return !free_.empty(); });
  SqliteConnection* connection = free_.back();
  free_.pop_back();
  return connection;
}

void SqliteStore::Release(SqliteConnection* connection) {
  {
    std::lock_guard lock(mutex_);
    free_.push_back(connection);
  }
  // Called after the lock is dropped, so the woken thread does not run straight into a mutex that
  // is still held.
  available_.notify_one();
}

std::optional<AuthRow> SqliteStore::FindUserByToken(std::string_view token_hash) {
  // Another process may replace a token without this one hearing of it: no cache then.
  if (options_.shared) return Store::FindUserByToken(token_hash);
  if (auto cached = tokens_.Find(token_hash)) return cached;
  // Taken before the transaction sees the database: a token replaced after this is not kept.
  const std::uint64_t generation = tokens_.Generation();
  // The temporary transaction lives until the end of this statement, so it is rolled back and its
  // connection is free again before the cache is touched.
  std::optional<AuthRow> found = Begin(false)->FindUserByTokenHash(token_hash);
  // Only hits are offered to the cache; an unknown hash goes to the database each time.
  if (found) tokens_.Offer(token_hash, *found, generation);
  return found;
}

// A write takes nothing from the pool, so writers waiting in line do not use up connections that
// readers need.
std::unique_ptr<StoreTx> SqliteStore::Begin(bool write) {
  return std::make_unique<SqliteTx>(*this, write ? nullptr : Acquire(), write);
}

}  // namespace pellumo::server
